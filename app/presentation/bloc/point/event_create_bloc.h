#pragma once

// Sends a new reward event of a point. One request at a time: a second submit while one runs is ignored.
// The page validates the form first; this holder only sends and reports.

#include "core/utils/date_time.h"
#include "domain/entities/event.h"
#include "presentation/bloc/bloc.h"
#include "presentation/bloc/point/point_details_state.h"

#include <memory>

namespace moxil {

class ApiDataSource;

struct EventCreateState {
    bool submitting = false;
};

struct EventDraft {
    std::int64_t pointId = 0;
    QString title;
    QString description;
    std::int64_t rewardPerParticipant = 0;
    std::int64_t maxParticipants = 0;
    DateTime startsAt;
    DateTime endsAt;
};

class EventCreateBloc : public Bloc<EventCreateState> {
    Q_OBJECT

public:
    explicit EventCreateBloc(std::shared_ptr<ApiDataSource> api, QObject *parent = nullptr);
    ~EventCreateBloc() override;

    // Title and description are sent trimmed.
    void submit(EventDraft draft);

signals:
    void created(const moxil::Event &event);
    // A refusal: one of the shared dialogs or a red bar.
    void notice(const moxil::PointNotice &notice);

private:
    QCoro::Task<void> send(EventDraft draft);

    std::shared_ptr<ApiDataSource> m_api;
};

} // namespace moxil
