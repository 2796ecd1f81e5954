/*
 * Implements NotificationRepository over ApiDataSource. Each of its shorter member names maps one
 * to one onto a notification-specific call of the data source, and each returns that call's task
 * unchanged.
 */
#include "data/repositories/notification_repository_impl.h"

#include "data/datasources/remote/api_data_source.h"

namespace moxil {

NotificationRepositoryImpl::NotificationRepositoryImpl(std::shared_ptr<ApiDataSource> apiDataSource) : m_api(std::move(apiDataSource)) {}

QCoro::Task<QList<AppNotification>> NotificationRepositoryImpl::getNotifications()
{
    return m_api->getNotifications();
}

QCoro::Task<qint64> NotificationRepositoryImpl::getUnreadCount()
{
    return m_api->getNotificationUnreadCount();
}

QCoro::Task<void> NotificationRepositoryImpl::markOneRead(qint64 id)
{
    return m_api->markNotificationRead(id);
}

QCoro::Task<void> NotificationRepositoryImpl::markAllRead()
{
    return m_api->markAllNotificationsRead();
}

QCoro::Task<void> NotificationRepositoryImpl::deleteOne(qint64 id)
{
    // The single read and delete calls take a notification's numeric id; the bulk calls take no
    // argument.
    return m_api->deleteNotification(id);
}

QCoro::Task<void> NotificationRepositoryImpl::deleteAll()
{
    return m_api->deleteAllNotifications();
}

} // namespace moxil
