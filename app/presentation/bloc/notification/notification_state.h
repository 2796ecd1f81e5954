#pragma once

// Events and states of the app-wide notification state holder (NotificationBloc). States are plain values
// without equality: every emitted state reaches the listeners.

#include "domain/entities/app_notification.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <variant>

namespace moxil {

struct LoadNotificationsEvent { };
struct MarkAllReadEvent { };
struct MarkOneReadEvent {
    std::int64_t id = 0;
};
struct DeleteOneNotificationEvent {
    std::int64_t id = 0;
};
struct DeleteAllNotificationsEvent { };
struct RefreshUnreadCountEvent { };
// The "data" object of a "new_notification" frame.
struct NewNotificationReceivedEvent {
    nlohmann::json data;
};

// The signed-in user went away (sign-out) or changed: back to NotificationInitial, and every reply to a
// request begun before is dropped, so one account's notifications never show to the next.
struct ResetNotificationsEvent { };

using NotificationEvent = std::variant<LoadNotificationsEvent, MarkAllReadEvent, MarkOneReadEvent,
    DeleteOneNotificationEvent, DeleteAllNotificationsEvent, RefreshUnreadCountEvent, NewNotificationReceivedEvent,
    ResetNotificationsEvent>;

struct NotificationInitial { };
// A load runs while no list is held.
struct NotificationLoading { };
struct NotificationLoaded {
    // In the backend's order; notifications received later come first.
    QList<AppNotification> notifications;
    std::int64_t unreadCount = 0; // never negative

    NotificationLoaded copyWith(
        std::int64_t newUnreadCount, std::optional<QList<AppNotification>> newNotifications = std::nullopt) const
    {
        return { newNotifications ? std::move(*newNotifications) : notifications, newUnreadCount };
    }
};
struct NotificationError {
    QString message;
};

using NotificationState = std::variant<NotificationInitial, NotificationLoading, NotificationLoaded, NotificationError>;

// The unread badge's number: the loaded count, 0 in every other state.
inline std::int64_t unreadCountOf(const NotificationState &state)
{
    const auto *loaded = std::get_if<NotificationLoaded>(&state);
    return loaded ? loaded->unreadCount : 0;
}

} // namespace moxil
