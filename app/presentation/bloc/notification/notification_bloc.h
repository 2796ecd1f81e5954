#pragma once

// The one app-wide holder of the in-app notifications and their unread count. From construction it follows
// the real-time link: a "new_notification" frame puts the notification at the head of the list at once. The
// user's actions (read, read all, delete, delete all) are applied only after the backend confirmed them, to
// the list current when the reply arrives, so nothing is ever rolled back. Handlers run concurrently.
//
// Replies are dropped when they belong to an older session (a ResetNotificationsEvent came since the request
// went out) or, for loads and count refreshes, when a newer request of the same kind was started.

#include "presentation/bloc/bloc.h"
#include "presentation/bloc/notification/notification_state.h"

#include <QMetaObject>

#include <functional>
#include <memory>

namespace moxil {

class NotificationUsecase;
class SocketDataSource;

class NotificationBloc : public Bloc<NotificationState> {
    Q_OBJECT

public:
    using Event = NotificationEvent;

    NotificationBloc(
        std::shared_ptr<NotificationUsecase> notificationUsecase, SocketDataSource &socket, QObject *parent = nullptr);
    ~NotificationBloc() override;

    void add(Event event);

    // Drops the real-time subscription, then stops emitting.
    void close() override;

private:
    void onSocketEvent(const nlohmann::json &frame);

    QCoro::Task<void> _onLoad();
    QCoro::Task<void> _onRefreshUnreadCount();
    void _onNewNotification(const nlohmann::json &data);
    QCoro::Task<void> _onMarkOneRead(std::int64_t id);
    QCoro::Task<void> _onMarkAllRead();
    QCoro::Task<void> _onDeleteOne(std::int64_t id);
    QCoro::Task<void> _onDeleteAll();
    // Sends one change of the list; once accepted, applies `change` to the list shown (see the .cpp).
    QCoro::Task<void> _changeList(std::function<QCoro::Task<void>(NotificationUsecase &)> request, const char *what,
        std::function<void(QList<AppNotification> &)> change);
    void _onReset();

    std::shared_ptr<NotificationUsecase> m_notificationUsecase;
    QMetaObject::Connection m_socketSubscription;
    std::uint64_t m_session = 0;
    std::uint64_t m_loadGeneration = 0;
    std::uint64_t m_countGeneration = 0;
};

} // namespace moxil
