/*
 * Declares a thin front for in-app notifications: every method forwards to the
 * NotificationRepository shared into the constructor and returns that repository's task.
 */
#pragma once

// The in-app notifications.

#include "domain/repositories/notification_repository.h"

#include <memory>

namespace moxil {

class NotificationUsecase {
public:
    explicit NotificationUsecase(std::shared_ptr<NotificationRepository> repository);

    QCoro::Task<QList<AppNotification>> getNotifications();
    QCoro::Task<qint64> getUnreadCount();
    QCoro::Task<void> markOneRead(qint64 id);
    QCoro::Task<void> markAllRead();
    QCoro::Task<void> deleteOne(qint64 id);
    QCoro::Task<void> deleteAll();

private:
    std::shared_ptr<NotificationRepository> m_repository;
};

} // namespace moxil
