#pragma once

// The state holder of the point creation page: the picked location, the backend's answer whether a point may
// go there (with the square level, chat commission and base cost of the last answer that allowed it) and the
// creation request.
//
// Every pick starts a new permission check; a pick generation makes sure that a late answer for an older
// pick never overwrites the state of a newer one. A square without a chat is refused at once without asking
// the backend. A creation started while one runs (a double press) is ignored, as is one without an allowed
// pick. Outcomes shown once go out as signals: the refusal (the page maps it to its warning text), the new
// point's id, and the failure text of a refused creation (the page sorts it into the shared dialogs or a red
// bar). A failed creation leaves the pick and the permission as they were, so the form stays as typed.

#include "presentation/bloc/bloc.h"
#include "presentation/bloc/point_edit/point_draft.h"
#include "presentation/bloc/point_edit/point_location.h"

#include <QColor>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace moxil {

class ApiDataSource;

struct PointCreateState {
    std::optional<PointLocationResult> picked;
    bool checking = false;
    std::optional<bool> allowed; // absent until the current pick's check ends
    QString reason; // the refusal's reason as the server wrote it, or the failure text of the check
    std::int64_t squareLevel = 1;
    std::int64_t chatCommission = 0;
    std::int64_t baseCost = 1;
    bool creating = false;
};

struct PointLocationPickedEvent {
    PointLocationResult location;
    int tagCount = 0;
};
struct CreatePointEvent {
    PointDraft draft;
};

class PointCreateBloc : public Bloc<PointCreateState> {
    Q_OBJECT

public:
    using Event = std::variant<PointLocationPickedEvent, CreatePointEvent>;

    explicit PointCreateBloc(std::shared_ptr<ApiDataSource> api, QObject *parent = nullptr);
    ~PointCreateBloc() override;

    void add(Event event);

    // The monthly total for a form: base cost + commission + counted contacts + tags.
    std::int64_t totalCost(const PointDraft &draft) const;

signals:
    // The backend refused the pick (reason as sent, may be empty).
    void refused(const QString &reason);
    void created(std::int64_t pointId);
    // The failure text of a creation, "Exception: " removed.
    void createFailed(const QString &text);

private:
    QCoro::Task<void> _checkPermissions(PointLocationPickedEvent event);
    QCoro::Task<void> _createPoint(CreatePointEvent event);

    std::shared_ptr<ApiDataSource> m_api;
    std::uint64_t m_pickGeneration = 0;
};

} // namespace moxil
