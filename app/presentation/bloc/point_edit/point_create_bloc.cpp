/*
 * Drives point creation in two steps: a picked location is checked with the backend, and a
 * creation is sent only for an allowed pick. add() routes each event to its coroutine.
 * _checkPermissions stores the pick, costs and allowed flag that _createPoint then reads as its
 * preconditions, and totalCost prices a form from the costs of the last allowing answer. The pick
 * generation guards only the check; creation relies on its creating flag instead.
 */
#include "presentation/bloc/point_edit/point_create_bloc.h"

#include "core/utils/errors.h"
#include "data/datasources/remote/api_data_source.h"
#include "presentation/bloc/point/point_rules.h"
#include "presentation/bloc/point_edit/point_edit_rules.h"

#include <nlohmann/json.hpp>

namespace moxil {

namespace {

// Returns an integer field or the fallback. A missing key, a float or a string all give the
// fallback, so base_cost 2.5 gives 1.
std::int64_t intOr(const nlohmann::json &reply, const char *key, std::int64_t fallback)
{
    const auto it = reply.find(key);
    return it != reply.end() && it->is_number_integer() ? it->get<std::int64_t>() : fallback;
}

// A contact is sent only when it is switched on and non-blank, and then trimmed. On with "  "
// gives none; on with " 123 " gives "123".
std::optional<QString> contact(bool on, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!on || trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

PointCreateBloc::PointCreateBloc(std::shared_ptr<ApiDataSource> api, QObject *parent)
    : Bloc(PointCreateState {}, parent)
    , m_api(std::move(api))
{
}

PointCreateBloc::~PointCreateBloc() = default;

void PointCreateBloc::add(Event event)
{
    if (auto *picked = std::get_if<PointLocationPickedEvent>(&event))
        run(_checkPermissions(std::move(*picked)));
    else if (auto *create = std::get_if<CreatePointEvent>(&event))
        run(_createPoint(std::move(*create)));
}

std::int64_t PointCreateBloc::totalCost(const PointDraft &draft) const
{
    const PointCreateState &s = state();
    return pointedit::monthlyCost(s.baseCost, s.chatCommission,
        pointedit::countedContacts(draft.phoneOn, draft.phone, draft.websiteOn, draft.website), int(draft.tags.size()));
}

QCoro::Task<void> PointCreateBloc::_checkPermissions(PointLocationPickedEvent event)
{
    QPointer<PointCreateBloc> alive(this);
    const std::uint64_t generation = ++m_pickGeneration;
    PointCreateState s = state();
    s.picked = event.location;
    // Clearing the previous answer first keeps _createPoint from acting on a stale allowed flag
    // while the new check runs.
    s.allowed.reset();
    s.reason.clear();
    if (!event.location.square.hasChatId) {
        // Nothing to ask: a square of no chat cannot take a point.
        s.checking = false;
        s.allowed = false;
        emitState(s);
        emit refused(QString());
        co_return;
    }
    s.checking = true;
    emitState(s);

    // Copied before the await so the request uses the pick as it was when the check started.
    const PointLocationResult where = event.location;
    try {
        const nlohmann::json reply = co_await m_api->checkPointPermissions(
            QString::number(where.square.chatId), event.tagCount, where.latitude, where.longitude);
        // A newer pick or a destroyed bloc makes this answer stale, and it is dropped without
        // touching state.
        if (!alive || generation != m_pickGeneration)
            co_return;
        PointCreateState next = state();
        const auto allowedIt = reply.is_object() ? reply.find("allowed") : reply.end();
        // Anything but a JSON true under "allowed" counts as refused, including a missing key or a
        // reply that is not an object.
        const bool allowed
            = reply.is_object() && allowedIt != reply.end() && allowedIt->is_boolean() && allowedIt->get<bool>();
        next.checking = false;
        next.allowed = allowed;
        const auto reasonIt = reply.is_object() ? reply.find("reason") : reply.end();
        next.reason = reasonIt != reply.end() && reasonIt->is_string()
            ? QString::fromStdString(reasonIt->get<std::string>())
            : QString();
        // Costs change only on an allowing answer, so a refusal keeps the last allowed costs for
        // totalCost.
        if (allowed) {
            next.squareLevel = intOr(reply, "square_level", 1);
            next.baseCost = intOr(reply, "base_cost", 1);
            next.chatCommission = intOr(reply, "chat_commission", 0);
        }
        emitState(next);
        if (!allowed)
            emit refused(next.reason);
    } catch (const std::exception &error) {
        // A failed check is a refusal in the state but emits no refused signal; the page sees it
        // only through reason.
        if (!alive || generation != m_pickGeneration)
            co_return;
        PointCreateState next = state();
        next.checking = false;
        next.allowed = false;
        next.reason = pointedit::stripException(pointrules::failureText(error));
        emitState(next);
    }
}

QCoro::Task<void> PointCreateBloc::_createPoint(CreatePointEvent event)
{
    QPointer<PointCreateBloc> alive(this);
    const PointCreateState &now = state();
    // Requires a settled, allowed check of the current pick. An optional<bool> compared with true
    // is false both when it is empty and when it holds false.
    if (now.creating || !now.picked || now.checking || now.allowed != true)
        co_return;
    const PointLocationResult where = *now.picked;
    PointCreateState s = now;
    s.creating = true;
    emitState(s);

    const PointDraft &d = event.draft;
    const QString hours = d.workingHours.trimmed();
    try {
        const Point point = co_await m_api->createPointOnMap(QString::number(where.square.chatId), d.name.trimmed(),
            d.description.trimmed(), d.emoji, pointedit::colorToHex(d.color), where.latitude, where.longitude,
            contact(d.phoneOn, d.phone), contact(d.websiteOn, d.website),
            hours.isEmpty() ? std::nullopt : std::optional<QString>(hours), d.tags, d.autoRenew);
        // There is no generation check here: created goes out even if the user picked a different
        // location meanwhile.
        if (!alive)
            co_return;
        PointCreateState next = state();
        next.creating = false;
        emitState(next);
        emit created(point.id);
    } catch (const std::exception &error) {
        if (!alive)
            co_return;
        PointCreateState next = state();
        next.creating = false;
        emitState(next);
        emit createFailed(pointedit::stripException(pointrules::failureText(error)));
    }
}

} // namespace moxil
