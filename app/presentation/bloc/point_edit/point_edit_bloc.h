#pragma once

// The state holder of the point editor: the base cost and username history of the point, and the editor's
// requests (save, username change and restore, delete).
//
// Each request keeps a busy flag while it runs and a second start is ignored (save and delete also exclude
// each other). Outcomes shown once go out as signals; failure texts have their "Exception: " removed and the
// page sorts them (insufficient funds, unverified e-mail, other). A failed save changes nothing here, so the
// form keeps what was typed. The base cost counts 0 until a load succeeded, then the reply's value (1 when
// missing).

#include "domain/entities/point.h"
#include "presentation/bloc/bloc.h"
#include "presentation/bloc/point_edit/point_draft.h"

#include <QColor>
#include <QList>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <variant>

namespace moxil {

class ApiDataSource;

struct UsernameHistoryEntry {
    QString username;
    QString expiresAt; // as sent; may be empty or unreadable
    bool operator==(const UsernameHistoryEntry &) const = default;
};

struct PointEditState {
    Point point; // as last confirmed by the backend
    std::int64_t baseCost = 0;
    std::int64_t chatCommission = 0;
    bool costLoaded = false;
    QList<UsernameHistoryEntry> history {};
    bool saving = false;
    bool deleting = false;
    bool changingUsername = false;
    bool restoring = false;
};

// The form as typed when saving.
using PointEditDraft = PointDraft;

struct LoadCostAndHistoryEvent { };
struct SavePointEvent {
    PointEditDraft draft;
};
struct ChangePointUsernameEvent {
    QString username;
};
struct RestorePointUsernameEvent {
    QString username;
};
struct DeleteEditedPointEvent { };

class PointEditBloc : public Bloc<PointEditState> {
    Q_OBJECT

public:
    using Event = std::variant<LoadCostAndHistoryEvent, SavePointEvent, ChangePointUsernameEvent,
        RestorePointUsernameEvent, DeleteEditedPointEvent>;

    PointEditBloc(Point point, std::shared_ptr<ApiDataSource> api, QObject *parent = nullptr);
    ~PointEditBloc() override;

    void add(Event event);

    // The body of a save, in the backend's key order: name, description, emoji, color (lower-case),
    // working_hours, auto_renew, phone, website (an empty text when switched off), tags.
    static nlohmann::ordered_json saveBody(const PointEditDraft &draft);
    // base + commission + counted contacts + tags.
    std::int64_t estimatedMonthlyCost(const PointEditDraft &draft) const;

signals:
    void saved(const moxil::Point &point);
    void saveFailed(const QString &text);
    void usernameChanged(const QString &username);
    void usernameChangeFailed(const QString &text);
    void usernameRestored(const QString &username);
    void restoreFailed(const QString &text);
    void deleted();
    void deleteFailed(const QString &text);

private:
    QCoro::Task<void> _loadCostAndHistory();
    QCoro::Task<void> _save(SavePointEvent event);
    QCoro::Task<void> _changeUsername(ChangePointUsernameEvent event);
    QCoro::Task<void> _restoreUsername(RestorePointUsernameEvent event);
    QCoro::Task<void> _delete();

    QString pointId() const;

    std::shared_ptr<ApiDataSource> m_api;
    std::uint64_t m_loadGeneration = 0;
};

} // namespace moxil
