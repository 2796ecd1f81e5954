/*
 * Reads, marks and deletes in-app notifications, each method returning the
 * NotificationRepository's task unchanged, with no checks or caching of its own.
 */
#include "domain/usecases/notification_usecase.h"

namespace moxil {

NotificationUsecase::NotificationUsecase(std::shared_ptr<NotificationRepository> repository) : m_repository(std::move(repository)) {}

QCoro::Task<QList<AppNotification>> NotificationUsecase::getNotifications()
{
    return m_repository->getNotifications();
}

QCoro::Task<qint64> NotificationUsecase::getUnreadCount()
{
    return m_repository->getUnreadCount();
}

// The id goes to the repository as given; nothing here checks that it exists.
QCoro::Task<void> NotificationUsecase::markOneRead(qint64 id)
{
    return m_repository->markOneRead(id);
}

QCoro::Task<void> NotificationUsecase::markAllRead()
{
    return m_repository->markAllRead();
}

QCoro::Task<void> NotificationUsecase::deleteOne(qint64 id)
{
    return m_repository->deleteOne(id);
}

QCoro::Task<void> NotificationUsecase::deleteAll()
{
    return m_repository->deleteAll();
}

} // namespace moxil
