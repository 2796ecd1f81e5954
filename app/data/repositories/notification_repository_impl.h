#pragma once

// NotificationRepository over ApiDataSource: every member is one REST operation, results and failures unchanged.

#include "domain/repositories/notification_repository.h"

#include <memory>

namespace moxil {

class ApiDataSource;

class NotificationRepositoryImpl final : public NotificationRepository {
public:
    explicit NotificationRepositoryImpl(std::shared_ptr<ApiDataSource> apiDataSource);

    QCoro::Task<QList<AppNotification>> getNotifications() override;
    QCoro::Task<qint64> getUnreadCount() override;
    QCoro::Task<void> markOneRead(qint64 id) override;
    QCoro::Task<void> markAllRead() override;
    QCoro::Task<void> deleteOne(qint64 id) override;
    QCoro::Task<void> deleteAll() override;

private:
    std::shared_ptr<ApiDataSource> m_api;
};

} // namespace moxil
