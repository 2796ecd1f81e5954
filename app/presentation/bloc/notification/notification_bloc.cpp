/*
 * Turns notification events and real-time frames into notification states. add() sends each event
 * to its handler, and the slow ones run as coroutines. Socket frames become
 * NewNotificationReceivedEvent or RefreshUnreadCountEvent. After each await, a handler checks
 * three things before it emits: a QPointer (the holder still exists), a per-kind generation
 * counter (loads and count refreshes) and a session counter (list changes). Every list change is
 * applied to the list held when the reply arrives, never to a copy taken before the request went
 * out.
 */
#include "presentation/bloc/notification/notification_bloc.h"
#include "core/utils/log_categories.h"
#include "presentation/bloc/overloaded.h"

#include "data/datasources/socket/socket_data_source.h"
#include "domain/usecases/notification_usecase.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>

namespace moxil {

namespace {

// Counts the entries whose isRead is false; an empty list gives 0.
std::int64_t unreadIn(const QList<AppNotification> &notifications)
{
    return std::count_if(
        notifications.cbegin(), notifications.cend(), [](const AppNotification &n) { return !n.isRead; });
}
} // namespace

NotificationBloc::NotificationBloc(
    std::shared_ptr<NotificationUsecase> notificationUsecase, SocketDataSource &socket, QObject *parent)
    : Bloc<NotificationState>(NotificationInitial {}, parent)
    , m_notificationUsecase(std::move(notificationUsecase))
{
    // The handle is kept so close() can cut this one connection. Passing `this` as context also
    // ends the connection when the holder is destroyed.
    m_socketSubscription = connect(&socket, &SocketDataSource::events, this, &NotificationBloc::onSocketEvent);
}

NotificationBloc::~NotificationBloc() = default;

void NotificationBloc::close()
{
    // Disconnected before the base close, so no frame can reach add() once closing has begun.
    // Clearing the handle makes a repeated close() disconnect nothing.
    QObject::disconnect(m_socketSubscription);
    m_socketSubscription = {};
    Bloc<NotificationState>::close();
}

void NotificationBloc::add(Event event)
{
    // After close() every event is dropped, including socket frames that are still queued.
    if (isClosed())
        return;
    std::visit(Overloaded {
                   [this](const LoadNotificationsEvent &) { run(_onLoad()); },
                   [this](const RefreshUnreadCountEvent &) { run(_onRefreshUnreadCount()); },
                   [this](const NewNotificationReceivedEvent &e) { _onNewNotification(e.data); },
                   [this](const MarkOneReadEvent &e) { run(_onMarkOneRead(e.id)); },
                   [this](const MarkAllReadEvent &) { run(_onMarkAllRead()); },
                   [this](const DeleteOneNotificationEvent &e) { run(_onDeleteOne(e.id)); },
                   [this](const DeleteAllNotificationsEvent &) { run(_onDeleteAll()); },
                   [this](const ResetNotificationsEvent &) { _onReset(); },
               },
        event);
}

void NotificationBloc::onSocketEvent(const nlohmann::json &frame)
{
    // Only an object frame whose string "type" equals "new_notification" is used. The is_string
    // check must come before get_ref, which throws on other types.
    if (!frame.is_object())
        return;
    const auto type = frame.find("type");
    if (type == frame.end() || !type->is_string() || type->get_ref<const std::string &>() != "new_notification")
        return;
    // A matching frame without an object "data" still means something new arrived, so the count is
    // fetched from the backend instead.
    const auto data = frame.find("data");
    if (data != frame.end() && data->is_object())
        add(NewNotificationReceivedEvent { *data });
    else
        add(RefreshUnreadCountEvent {});
}

void NotificationBloc::_onReset()
{
    // Bumping all three counters makes every pending reply stale: loads and count refreshes
    // compare their generation, and list changes compare the session.
    ++m_session;
    ++m_loadGeneration;
    ++m_countGeneration;
    emitState(NotificationInitial {});
}

QCoro::Task<void> NotificationBloc::_onLoad()
{
    QPointer<NotificationBloc> alive(this);
    // Pre-increment gives this call the newest number. A load started later bumps it again, so
    // this reply then fails the check at the await.
    const std::uint64_t generation = ++m_loadGeneration;
    // NotificationLoading is emitted only when no list is shown, so a reload never blanks a
    // visible list.
    const bool wasLoaded = is<NotificationLoaded>();
    if (!wasLoaded)
        emitState(NotificationLoading {});

    // The local shared_ptr keeps the use case alive across the suspension even if the holder goes
    // away.
    const std::shared_ptr<NotificationUsecase> usecase = m_notificationUsecase;
    try {
        QList<AppNotification> notifications = co_await usecase->getNotifications();
        // `alive` is tested first because m_loadGeneration belongs to an object that may already
        // be destroyed.
        if (!alive || generation != m_loadGeneration)
            co_return;
        const std::int64_t unread = unreadIn(notifications);
        emitState(NotificationLoaded { std::move(notifications), unread });
    } catch (const std::exception &e) {
        if (!alive)
            co_return;
        // A stale reply's failure is still logged, but it changes no state.
        qCDebug(screenLog).noquote() << "NotificationBloc: loading the notifications failed:" << e.what();
        if (generation != m_loadGeneration)
            co_return;
        // A list already shown stays; only a first load reports its failure.
        if (!wasLoaded)
            emitState(NotificationError { QString::fromUtf8(e.what()) });
    }
}

QCoro::Task<void> NotificationBloc::_onRefreshUnreadCount()
{
    QPointer<NotificationBloc> alive(this);
    // This counter is separate from the load counter, so a count refresh never cancels a load, and
    // the reverse holds too.
    const std::uint64_t generation = ++m_countGeneration;
    const std::shared_ptr<NotificationUsecase> usecase = m_notificationUsecase;
    std::int64_t count = 0;
    try {
        count = co_await usecase->getUnreadCount();
    } catch (const std::exception &e) {
        qCDebug(screenLog).noquote() << "NotificationBloc: reading the unread count failed:" << e.what();
        co_return;
    }
    if (!alive || generation != m_countGeneration)
        co_return;
    // The badge shows a count, never a negative number.
    count = std::max<std::int64_t>(0, count);
    // With a list held, only its count is replaced. In any other state an empty NotificationLoaded
    // carries the count; a pending load still emits its list afterwards.
    if (const auto *loaded = std::get_if<NotificationLoaded>(&state()))
        emitState(loaded->copyWith(count));
    else
        emitState(NotificationLoaded { {}, count });
}

void NotificationBloc::_onNewNotification(const nlohmann::json &data)
{
    AppNotification notification;
    try {
        // A data object that cannot be parsed falls back to a count refresh, so the badge still
        // moves.
        notification = AppNotification::fromJson(data);
    } catch (const std::exception &e) {
        qCDebug(screenLog).noquote() << "NotificationBloc: unreadable notification frame:" << e.what();
        add(RefreshUnreadCountEvent {});
        return;
    }

    if (const auto *loaded = std::get_if<NotificationLoaded>(&state())) {
        // Ids already in the list are ignored, so a frame delivered twice counts once.
        const bool known = std::any_of(loaded->notifications.cbegin(), loaded->notifications.cend(),
            [&](const AppNotification &n) { return n.id == notification.id; });
        if (known)
            return;
        QList<AppNotification> notifications = loaded->notifications;
        notifications.prepend(std::move(notification));
        // Adds one to the held count instead of recounting the list. For example, 4 becomes 5 with
        // the new item first.
        emitState(NotificationLoaded { std::move(notifications), loaded->unreadCount + 1 });
        return;
    }
    // Without a list, the notification becomes a one-item list with count 1, replacing Initial,
    // Loading or Error.
    emitState(NotificationLoaded { { std::move(notification) }, 1 });
}

QCoro::Task<void> NotificationBloc::_onMarkOneRead(std::int64_t id)
{
    // Each of the four actions passes _changeList a backend request and an in-place edit to run
    // once the request succeeds.
    return _changeList([id](NotificationUsecase &usecase) { return usecase.markOneRead(id); },
        "marking a notification read",
        [id](QList<AppNotification> &notifications) {
            for (AppNotification &n : notifications) {
                if (n.id == id)
                    n = n.copyWith();
            }
        });
}

QCoro::Task<void> NotificationBloc::_onMarkAllRead()
{
    return _changeList([](NotificationUsecase &usecase) { return usecase.markAllRead(); }, "marking all read",
        [](QList<AppNotification> &notifications) {
            for (AppNotification &n : notifications)
                n = n.copyWith();
        });
}

QCoro::Task<void> NotificationBloc::_onDeleteOne(std::int64_t id)
{
    return _changeList([id](NotificationUsecase &usecase) { return usecase.deleteOne(id); }, "deleting a notification",
        [id](QList<AppNotification> &notifications) {
            // removeIf drops every entry with that id; an unknown id leaves the list unchanged.
            notifications.removeIf([id](const AppNotification &n) { return n.id == id; });
        });
}

QCoro::Task<void> NotificationBloc::_onDeleteAll()
{
    return _changeList([](NotificationUsecase &usecase) { return usecase.deleteAll(); }, "deleting all notifications",
        [](QList<AppNotification> &notifications) { notifications.clear(); });
}

QCoro::Task<void> NotificationBloc::_changeList(std::function<QCoro::Task<void>(NotificationUsecase &)> request,
    const char *what, std::function<void(QList<AppNotification> &)> change)
{
    // Without a shown list nothing is sent, so an action before the first load is ignored.
    if (!is<NotificationLoaded>())
        co_return;
    QPointer<NotificationBloc> alive(this);
    // Only the session is captured, not a generation, so concurrent changes all apply, each in the
    // order its reply arrives.
    const std::uint64_t session = m_session;
    const std::shared_ptr<NotificationUsecase> usecase = m_notificationUsecase;
    try {
        co_await request(*usecase);
    } catch (const std::exception &e) {
        qCDebug(screenLog).noquote() << "NotificationBloc:" << what << "failed:" << e.what();
        co_return;
    }
    // The list as it is now, not as it was when the request went out, and only for the same user.
    if (!alive || session != m_session || !is<NotificationLoaded>())
        co_return;
    // Takes the list held now, so notifications that arrived during the request and other applied
    // changes are kept.
    QList<AppNotification> notifications = std::get<NotificationLoaded>(state()).notifications;
    change(notifications);
    // The count is recomputed from the edited list. Deleting one unread item from a list with 3
    // unread gives 2.
    const std::int64_t unread = unreadIn(notifications);
    emitState(NotificationLoaded { std::move(notifications), unread });
}

} // namespace moxil
