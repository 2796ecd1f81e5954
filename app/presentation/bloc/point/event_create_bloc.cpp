/*
 * Sends one event draft to the API and reports the outcome. The submitting flag in the state turns
 * away a second submit. send() raises the flag, awaits the request, lowers the flag, then emits
 * either created or a classified notice.
 */
#include "presentation/bloc/point/event_create_bloc.h"

#include "core/utils/paid_action_errors.h"
#include "data/datasources/remote/api_data_source.h"
#include "presentation/bloc/point/point_rules.h"

#include <QPointer>

namespace moxil {

EventCreateBloc::EventCreateBloc(std::shared_ptr<ApiDataSource> api, QObject *parent)
    : Bloc(EventCreateState {}, parent)
    , m_api(std::move(api))
{
}

EventCreateBloc::~EventCreateBloc() = default;

void EventCreateBloc::submit(EventDraft draft)
{
    if (state().submitting)
        return;
    run(send(std::move(draft)));
}

QCoro::Task<void> EventCreateBloc::send(EventDraft draft)
{
    QPointer<EventCreateBloc> alive(this);
    // Raised before the await, so a submit made while the request runs sees it and returns.
    emitState({ true });
    std::optional<moxil::Event> event;
    QString failure;
    try {
        event = co_await m_api->createEvent(draft.pointId, draft.title.trimmed(), draft.description.trimmed(),
            draft.rewardPerParticipant, draft.maxParticipants, draft.startsAt, draft.endsAt);
    } catch (const std::exception &error) {
        failure = pointrules::failureText(error);
    }
    // A closed or destroyed holder emits neither state nor signal.
    if (!alive || isClosed())
        co_return;
    emitState({ false });
    if (event) {
        emit created(*event);
        co_return;
    }
    PointNotice notice { PointNotice::Kind::Error, PointNotice::Message::ServerText, failure };
    // The failure text picks the notice kind: insufficient funds is checked first, then email not
    // verified, else a plain error.
    if (isInsufficientFundsError(failure))
        notice.kind = PointNotice::Kind::InsufficientFunds;
    else if (isEmailNotVerifiedError(failure))
        notice.kind = PointNotice::Kind::EmailNotVerified;
    emit this->notice(notice);
}

} // namespace moxil
