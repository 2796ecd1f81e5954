/*
 * Holds the detail page of one point, found by numeric id or by username. start() launches the
 * point and current-user loads together, and add() maps each event to a coroutine. Every action
 * follows one pattern. It refuses to start while its busy flag is set, raises the flag, awaits the
 * API and, if the holder still exists and is open, clears the flag and reports through the notice
 * signal. Point and event loads carry generation counters, so only the newest reply is applied. A
 * loaded point, a check-in, a join, a deletion and a scan reload the events afterwards.
 */
#include "presentation/bloc/point/point_details_bloc.h"

#include "core/utils/paid_action_errors.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/local/local_database.h"
#include "platform/location_service.h"
#include "presentation/bloc/point/point_rules.h"

#include <QPointer>

#include <exception>

namespace moxil {

// Returns the first event, in list order, whose status is Active; nullopt for an empty list or
// when none is active.
std::optional<Event> PointDetailsState::activeEvent() const
{
    for (const Event &event : events) {
        if (pointrules::eventStatus(event) == pointrules::EventStatus::Active)
            return event;
    }
    return std::nullopt;
}

PointDetailsBloc::PointDetailsBloc(QString pointKey, std::shared_ptr<ApiDataSource> api, LocationService *location,
    LocalDatabase *cache, QObject *parent)
    : Bloc(PointDetailsState {}, parent)
    , m_key(std::move(pointKey))
    , m_api(std::move(api))
    , m_location(location)
    , m_cache(cache)
{
}

PointDetailsBloc::~PointDetailsBloc() = default;

// Both loads run at once and either may finish first.
void PointDetailsBloc::start()
{
    run(loadPoint());
    run(loadCurrentUser());
}

void PointDetailsBloc::add(Event event)
{
    // A generic lambda with an if constexpr chain; an event type not named here does nothing.
    std::visit(
        [this](auto &&e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, LoadPointEvent>)
                run(loadPoint());
            else if constexpr (std::is_same_v<E, LoadPointEventsEvent>)
                run(loadEvents());
            else if constexpr (std::is_same_v<E, TogglePointFavoriteEvent>)
                run(toggleFavorite());
            else if constexpr (std::is_same_v<E, ReportPointEvent>)
                run(report(e.reason));
            else if constexpr (std::is_same_v<E, RenewPointEvent>)
                run(renew());
            else if constexpr (std::is_same_v<E, CheckinAtPointEvent>)
                run(checkin());
            else if constexpr (std::is_same_v<E, DeletePointEventEvent>)
                run(deleteEvent(e.eventId));
            else if constexpr (std::is_same_v<E, JoinPointChatEvent>)
                run(joinChat());
            else if constexpr (std::is_same_v<E, ScanEventTokenEvent>)
                run(scan(e.token));
            else if constexpr (std::is_same_v<E, ReplacePointEvent>)
                update([&](PointDetailsState &s) { s.point = e.point; });
            else if constexpr (std::is_same_v<E, QrActivatedEvent>) {
                // A reward below 1 chooses the free message. A reward of 5 chooses
                // QrActivatedReward carrying 5.
                say({ PointNotice::Kind::Success,
                    e.reward < 1 ? PointNotice::Message::QrActivatedFree : PointNotice::Message::QrActivatedReward, {},
                    e.reward });
                run(loadEvents());
            }
        },
        event);
}

// Once closed, no notice is emitted.
void PointDetailsBloc::say(PointNotice notice)
{
    if (!isClosed())
        emit this->notice(notice);
}

void PointDetailsBloc::sayPaidFailure(const QString &text)
{
    // Insufficient funds is tested before email not verified; any other text becomes a plain error
    // showing the server's words.
    if (isInsufficientFundsError(text))
        say({ PointNotice::Kind::InsufficientFunds, PointNotice::Message::ServerText, text });
    else if (isEmailNotVerifiedError(text))
        say({ PointNotice::Kind::EmailNotVerified, PointNotice::Message::ServerText, text });
    else
        say({ PointNotice::Kind::Error, PointNotice::Message::ServerText, text });
}

QCoro::Task<void> PointDetailsBloc::loadPoint()
{
    QPointer<PointDetailsBloc> alive(this);
    const int generation = ++m_loadGeneration;
    // Clearing the error while loading hides a previous failure during a retry.
    update([](PointDetailsState &s) {
        s.loading = true;
        s.errorText.reset();
    });
    std::optional<Point> point;
    std::optional<QString> failure;
    try {
        // Two statements: GCC 12 miscompiles co_await inside a conditional expression.
        if (pointrules::isNumericKey(m_key))
            point = co_await m_api->getPointById(m_key);
        else
            point = co_await m_api->getPointByUsername(m_key);
    } catch (const std::exception &error) {
        failure = pointrules::failureText(error);
    }
    // A later load (a retry, a check-in's reload) wins over this one.
    if (!alive || isClosed() || generation != m_loadGeneration)
        co_return;
    if (failure) {
        update([&](PointDetailsState &s) {
            s.errorText = *failure;
            s.loading = false;
        });
        co_return;
    }
    // The favourite state and count are copied into their own fields, so a toggle can change them
    // without replacing the point.
    update([&](PointDetailsState &s) {
        s.point = *point;
        s.favorite = point->isFavorited;
        s.favoritesCount = point->favoritesCount;
        s.loading = false;
    });
    // Events load only after a point is held, since loadEvents reads its id from the state.
    co_await loadEvents();
}

QCoro::Task<void> PointDetailsBloc::loadCurrentUser()
{
    QPointer<PointDetailsBloc> alive(this);
    const std::optional<qint64> id = co_await m_api->getCurrentUserId();
    if (!alive || isClosed())
        co_return;
    update([&](PointDetailsState &s) { s.currentUserId = id; });
}

QCoro::Task<void> PointDetailsBloc::loadEvents()
{
    // Without a point there is nothing to ask for, and eventsLoading is left untouched.
    if (!state().point)
        co_return;
    QPointer<PointDetailsBloc> alive(this);
    // Separate from the point counter, so a point reload and an event reload do not cancel each
    // other.
    const int generation = ++m_eventsGeneration;
    const QString pointId = QString::number(state().point->id);
    update([](PointDetailsState &s) { s.eventsLoading = true; });
    std::optional<QList<moxil::Event>> events;
    try {
        events = co_await m_api->getEventsForPoint(pointId);
    } catch (const std::exception &) {
        // The list keeps what it held; nothing is shown.
    }
    if (!alive || isClosed() || generation != m_eventsGeneration)
        co_return;
    update([&](PointDetailsState &s) {
        // A failed request keeps the old list, but the loading flag is still cleared.
        if (events)
            s.events = *events;
        s.eventsLoading = false;
    });
}

QCoro::Task<void> PointDetailsBloc::toggleFavorite()
{
    // A toggle pressed while one is pending is dropped, not queued.
    if (!state().point || state().favoriteBusy)
        co_return;
    QPointer<PointDetailsBloc> alive(this);
    const QString pointId = QString::number(state().point->id);
    update([](PointDetailsState &s) { s.favoriteBusy = true; });
    try {
        const ApiDataSource::Json reply = co_await m_api->togglePointFavorite(pointId);
        if (!alive || isClosed())
            co_return;
        // Each reply field is used only when present with the right type. Otherwise the held state
        // flips and the count stays, so {} turns true into false and keeps the count.
        const bool favorite = reply.is_object() && reply.contains("is_favorited") && reply["is_favorited"].is_boolean()
            ? reply["is_favorited"].get<bool>()
            : !state().favorite;
        const std::int64_t count
            = reply.is_object() && reply.contains("favorites_count") && reply["favorites_count"].is_number()
            ? reply["favorites_count"].get<std::int64_t>()
            : state().favoritesCount;
        update([&](PointDetailsState &s) {
            s.favorite = favorite;
            s.favoritesCount = count;
            s.favoriteBusy = false;
        });
        // The cached point is written with the new favourite state and count without holding up
        // this coroutine; a cache failure is only reported under the given text.
        if (m_cache && state().point) {
            const Point copy = state().point->copyWith(favorite, count);
            LocalDatabase *cache = m_cache;
            startDetached(cache->upsertPoint(copy), QStringLiteral("Caching the favourite state failed"));
        }
    } catch (const std::exception &error) {
        if (!alive || isClosed())
            co_return;
        say({ PointNotice::Kind::Error, PointNotice::Message::ServerText, pointrules::failureText(error) });
        update([](PointDetailsState &s) { s.favoriteBusy = false; });
    }
}

QCoro::Task<void> PointDetailsBloc::report(QString reason)
{
    // An empty reason is refused without a request.
    if (!state().point || state().reporting || reason.isEmpty())
        co_return;
    QPointer<PointDetailsBloc> alive(this);
    const QString pointId = QString::number(state().point->id);
    update([](PointDetailsState &s) { s.reporting = true; });
    std::optional<QString> failure;
    try {
        co_await m_api->reportPoint(pointId, reason);
    } catch (const std::exception &error) {
        failure = pointrules::failureText(error);
    }
    if (!alive || isClosed())
        co_return;
    update([](PointDetailsState &s) { s.reporting = false; });
    // A refused report can open the email-verification dialog but never the funds dialog, unlike
    // the paid actions.
    if (!failure)
        say({ PointNotice::Kind::Success, PointNotice::Message::ReportSent });
    else if (isEmailNotVerifiedError(*failure))
        say({ PointNotice::Kind::EmailNotVerified, PointNotice::Message::ServerText, *failure });
    else
        say({ PointNotice::Kind::Error, PointNotice::Message::ServerText, *failure });
}

QCoro::Task<void> PointDetailsBloc::renew()
{
    if (!state().point || state().renewing)
        co_return;
    QPointer<PointDetailsBloc> alive(this);
    const QString pointId = QString::number(state().point->id);
    update([](PointDetailsState &s) { s.renewing = true; });
    std::optional<Point> renewed;
    std::optional<QString> failure;
    try {
        renewed = co_await m_api->renewPoint(pointId);
    } catch (const std::exception &error) {
        failure = pointrules::failureText(error);
    }
    if (!alive || isClosed())
        co_return;
    // A renewed point replaces the held one; favorite and favoritesCount are not refreshed from
    // it.
    update([&](PointDetailsState &s) {
        if (renewed)
            s.point = *renewed;
        s.renewing = false;
    });
    if (failure)
        sayPaidFailure(*failure);
    else
        say({ PointNotice::Kind::Success, PointNotice::Message::Renewed });
}

QCoro::Task<void> PointDetailsBloc::checkin()
{
    if (!state().point || state().checkingIn)
        co_return;
    QPointer<PointDetailsBloc> alive(this);
    // Copied so the distance and the check-in use the point as it was when the tap happened, even
    // if it is replaced during the awaits.
    const Point point = *state().point;
    update([](PointDetailsState &s) { s.checkingIn = true; });
    // Uses the injected service when one was given, otherwise the shared instance.
    LocationService &location = m_location ? *m_location : LocationService::instance();
    bool reload = false;
    try {
        LocationService::Permission permission = co_await location.checkPermission();
        if (!alive || isClosed())
            co_return;
        // Only a denied answer leads to asking; any other non-granted answer goes straight to the
        // location notice.
        if (permission == LocationService::Permission::denied) {
            permission = co_await location.requestPermission();
            if (!alive || isClosed())
                co_return;
        }
        if (permission != LocationService::Permission::granted) {
            say({ PointNotice::Kind::Plain, PointNotice::Message::CheckinLocationError });
        } else {
            const DevicePosition position = co_await location.currentPosition();
            if (!alive || isClosed())
                co_return;
            const double distance
                = pointrules::haversineMeters(position.latitude, position.longitude, point.latitude, point.longitude);
            // Being too far is a warning notice, and no request is sent.
            if (!pointrules::isWithinCheckinRadius(distance)) {
                say({ PointNotice::Kind::Warning, PointNotice::Message::CheckinTooFar });
            } else {
                co_await m_api->createCheckin(QString::number(point.chatId), true, QString::number(point.id),
                    position.latitude, position.longitude);
                if (!alive || isClosed())
                    co_return;
                say({ PointNotice::Kind::Success, PointNotice::Message::CheckinSuccessful });
                reload = true;
            }
        }
    } catch (const std::exception &error) {
        // Every failure, including location errors, goes through the paid-action classification.
        if (!alive || isClosed())
            co_return;
        sayPaidFailure(pointrules::failureText(error));
    }
    // Reached on every path that did not return early, whether too far, failed or successful. The
    // flag is lowered before the reload starts.
    update([](PointDetailsState &s) { s.checkingIn = false; });
    // Only a successful check-in reloads the point, which then reloads the events.
    if (reload)
        co_await loadPoint();
}

QCoro::Task<void> PointDetailsBloc::deleteEvent(std::int64_t eventId)
{
    // A set of ids in flight lets different events be deleted in parallel but each id only once.
    if (state().deletingEvents.contains(eventId))
        co_return;
    QPointer<PointDetailsBloc> alive(this);
    update([&](PointDetailsState &s) { s.deletingEvents.insert(eventId); });
    std::optional<QString> failure;
    try {
        co_await m_api->deleteEvent(QString::number(eventId));
    } catch (const std::exception &error) {
        failure = pointrules::failureText(error);
    }
    if (!alive || isClosed())
        co_return;
    // The id leaves the set on success and failure alike; only success reloads the list.
    update([&](PointDetailsState &s) { s.deletingEvents.remove(eventId); });
    if (failure)
        say({ PointNotice::Kind::Error, PointNotice::Message::ServerText, *failure });
    else
        co_await loadEvents();
}

QCoro::Task<void> PointDetailsBloc::joinChat()
{
    if (!state().point || state().joining)
        co_return;
    QPointer<PointDetailsBloc> alive(this);
    const QString chatId = QString::number(state().point->chatId);
    update([](PointDetailsState &s) { s.joining = true; });
    std::optional<QString> failure;
    try {
        co_await m_api->joinChatAsMember(chatId);
    } catch (const std::exception &error) {
        failure = pointrules::failureText(error);
    }
    if (!alive || isClosed())
        co_return;
    update([](PointDetailsState &s) { s.joining = false; });
    if (failure)
        sayPaidFailure(*failure);
    else
        co_await loadEvents();
}

QCoro::Task<void> PointDetailsBloc::scan(QString token)
{
    // An empty token is ignored, and one scan at a time runs.
    if (token.isEmpty() || state().scanning)
        co_return;
    QPointer<PointDetailsBloc> alive(this);
    update([](PointDetailsState &s) { s.scanning = true; });
    std::optional<std::int64_t> reward;
    std::optional<QString> failure;
    try {
        const ApiDataSource::Json reply = co_await m_api->scanEventQR(token);
        // A missing or non-numeric reward counts as 0 and so shows the free message.
        reward = reply.is_object() && reply.contains("reward") && reply["reward"].is_number()
            ? reply["reward"].get<std::int64_t>()
            : 0;
    } catch (const std::exception &error) {
        failure = pointrules::failureText(error);
    }
    if (!alive || isClosed())
        co_return;
    update([](PointDetailsState &s) { s.scanning = false; });
    if (failure) {
        say({ PointNotice::Kind::Error, PointNotice::Message::ServerText, *failure });
        co_return;
    }
    say({ PointNotice::Kind::Success, *reward < 1 ? PointNotice::Message::ScanFree : PointNotice::Message::ScanReward,
        {}, *reward });
    // The events reload after a successful scan; a failed one reloads nothing.
    co_await loadEvents();
}

} // namespace moxil
