/*
 * Abstract access to the in-app notifications: the full list, the unread count, and marking or
 * deleting either one notification by id or all of them at once. Each call is an awaitable QCoro
 * task, and the changing calls return nothing.
 */
#pragma once

// The in-app notifications.

#include "domain/entities/app_notification.h"

#include <QCoroTask>
#include <QList>
#include <QString>


namespace moxil {

class NotificationRepository {
public:
    virtual ~NotificationRepository() = default;

    virtual QCoro::Task<QList<AppNotification>> getNotifications() = 0;
    virtual QCoro::Task<qint64> getUnreadCount() = 0;
    virtual QCoro::Task<void> markOneRead(qint64 id) = 0;
    virtual QCoro::Task<void> markAllRead() = 0;
    virtual QCoro::Task<void> deleteOne(qint64 id) = 0;
    virtual QCoro::Task<void> deleteAll() = 0;
};

} // namespace moxil
