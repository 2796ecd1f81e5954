#pragma once

// The state holder of the point details page: loads the point (by id for a key of digits, by username
// otherwise) and its events, finds out who is looking, and runs the page's actions (favourite, report,
// renewal, check-in within 300 m, event deletion, joining the chat, the owner's QR scan). Each action keeps
// a busy flag while its request runs and ignores a second start. Outcomes the page shows once (bars and the
// shared dialogs) go out through notice().

#include "presentation/bloc/bloc.h"
#include "presentation/bloc/point/point_details_state.h"

#include <QString>

#include <memory>
#include <variant>

namespace moxil {

class ApiDataSource;
class LocalDatabase;
class LocationService;

struct LoadPointEvent { };
struct LoadPointEventsEvent { };
struct TogglePointFavoriteEvent { };
struct ReportPointEvent {
    QString reason;
};
struct RenewPointEvent { };
struct CheckinAtPointEvent { };
struct DeletePointEventEvent {
    std::int64_t eventId = 0;
};
struct JoinPointChatEvent { };
struct ScanEventTokenEvent {
    QString token;
};
// The editor saved a new version of the point.
struct ReplacePointEvent {
    Point point;
};
// The viewer's QR code was used: report the reward and reload the events.
struct QrActivatedEvent {
    std::int64_t reward = 0;
};

class PointDetailsBloc : public Bloc<PointDetailsState> {
    Q_OBJECT

public:
    using Event = std::variant<LoadPointEvent, LoadPointEventsEvent, TogglePointFavoriteEvent, ReportPointEvent,
        RenewPointEvent, CheckinAtPointEvent, DeletePointEventEvent, JoinPointChatEvent, ScanEventTokenEvent,
        ReplacePointEvent, QrActivatedEvent>;

    // `location` defaults to the process-wide service; `cache` (may be null) learns favourite changes.
    PointDetailsBloc(QString pointKey, std::shared_ptr<ApiDataSource> api, LocationService *location = nullptr,
        LocalDatabase *cache = nullptr, QObject *parent = nullptr);
    ~PointDetailsBloc() override;

    const QString &pointKey() const { return m_key; }
    ApiDataSource &api() const { return *m_api; }
    std::shared_ptr<ApiDataSource> apiShared() const { return m_api; }

    // Loads the point and, side by side, the current user's id.
    void start();
    void add(Event event);

signals:
    void notice(const moxil::PointNotice &notice);

private:
    QCoro::Task<void> loadPoint();
    QCoro::Task<void> loadCurrentUser();
    QCoro::Task<void> loadEvents();
    QCoro::Task<void> toggleFavorite();
    QCoro::Task<void> report(QString reason);
    QCoro::Task<void> renew();
    QCoro::Task<void> checkin();
    QCoro::Task<void> deleteEvent(std::int64_t eventId);
    QCoro::Task<void> joinChat();
    QCoro::Task<void> scan(QString token);

    template<typename F> void update(F &&change)
    {
        PointDetailsState next = state();
        change(next);
        // GCC 12 takes the moved optional texts of the state for possibly uninitialised once a coroutine's
        // change is inlined here (a false report: `next` is a complete copy of the state).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
        emitState(std::move(next));
#pragma GCC diagnostic pop
    }
    void say(PointNotice notice);
    // A failed paid action: one of the two dialogs or a red bar.
    void sayPaidFailure(const QString &text);

    QString m_key;
    std::shared_ptr<ApiDataSource> m_api;
    LocationService *m_location;
    LocalDatabase *m_cache;
    int m_loadGeneration = 0;
    int m_eventsGeneration = 0;
};

} // namespace moxil
