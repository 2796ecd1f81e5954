/*
 * Runs the point editor's backend requests for one point, whose id comes from the state. add()
 * visits the event variant and starts the matching coroutine. Each request raises its own busy
 * flag, awaits the API, and clears the flag in both outcomes before signalling. A successful
 * username change or restore starts a new cost-and-history load, and the load generation lets only
 * the latest load write. Saving sends saveBody and stores the returned point, while the username
 * requests copy only the username.
 */
#include "presentation/bloc/point_edit/point_edit_bloc.h"
#include "core/utils/log_categories.h"

#include "data/datasources/remote/api_data_source.h"
#include "presentation/bloc/point/point_rules.h"
#include "presentation/bloc/point_edit/point_edit_rules.h"

#include <QCoroCore>

#include <nlohmann/json.hpp>

namespace moxil {

namespace {

// Every failure signal of this bloc carries text made here.
QString failure(const std::exception &error)
{
    return pointedit::stripException(pointrules::failureText(error));
}

// The history may be a bare list or wrapped under a key. Keys are tried in order, and only an
// array counts, so {"history": {}, "data": [...]} reads data.
QList<UsernameHistoryEntry> readHistory(const nlohmann::json &reply)
{
    const nlohmann::json *list = &reply;
    if (reply.is_object()) {
        for (const char *key : { "history", "data", "usernames" }) {
            if (reply.contains(key) && reply[key].is_array()) {
                list = &reply[key];
                break;
            }
        }
    }
    QList<UsernameHistoryEntry> entries;
    // A reply with no list gives an empty history rather than an error.
    if (!list->is_array())
        return entries;
    for (const nlohmann::json &item : *list) {
        if (!item.is_object())
            continue;
        UsernameHistoryEntry entry;
        if (const auto it = item.find("username"); it != item.end() && it->is_string())
            entry.username = QString::fromStdString(it->get<std::string>());
        // Entries with a missing, non-string or empty username are dropped; expires_at stays empty
        // when absent.
        if (entry.username.isEmpty())
            continue; // nothing to show or restore
        if (const auto it = item.find("expires_at"); it != item.end() && it->is_string())
            entry.expiresAt = QString::fromStdString(it->get<std::string>());
        entries.append(entry);
    }
    return entries;
}

// Non-objects, missing keys and non-integers give the fallback, so {"base_cost": "3"} gives 1.
std::int64_t intOr(const nlohmann::json &reply, const char *key, std::int64_t fallback)
{
    if (!reply.is_object())
        return fallback;
    const auto it = reply.find(key);
    return it != reply.end() && it->is_number_integer() ? it->get<std::int64_t>() : fallback;
}

} // namespace

PointEditBloc::PointEditBloc(Point point, std::shared_ptr<ApiDataSource> api, QObject *parent)
    : Bloc(PointEditState { std::move(point) }, parent)
    , m_api(std::move(api))
{
}

PointEditBloc::~PointEditBloc() = default;

QString PointEditBloc::pointId() const
{
    return QString::number(state().point.id);
}

void PointEditBloc::add(Event event)
{
    // The final else handles DeleteEditedPointEvent, the only alternative not tested above.
    std::visit(
        [this](auto &&e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, LoadCostAndHistoryEvent>)
                run(_loadCostAndHistory());
            else if constexpr (std::is_same_v<E, SavePointEvent>)
                run(_save(std::move(e)));
            else if constexpr (std::is_same_v<E, ChangePointUsernameEvent>)
                run(_changeUsername(std::move(e)));
            else if constexpr (std::is_same_v<E, RestorePointUsernameEvent>)
                run(_restoreUsername(std::move(e)));
            else
                run(_delete());
        },
        std::move(event));
}

nlohmann::ordered_json PointEditBloc::saveBody(const PointEditDraft &d)
{
    // Every text goes through toStdString, which encodes it as UTF-8.
    const auto text = [](const QString &s) { return s.toStdString(); };
    nlohmann::ordered_json body;
    body["name"] = text(d.name.trimmed());
    body["description"] = text(d.description.trimmed());
    body["emoji"] = text(d.emoji);
    body["color"] = text(pointedit::colorToHex(d.color));
    body["working_hours"] = text(d.workingHours.trimmed());
    body["auto_renew"] = d.autoRenew;
    // A switched-off contact is sent as an empty string rather than left out, so every save
    // carries all nine keys.
    body["phone"] = d.phoneOn ? text(d.phone.trimmed()) : std::string();
    body["website"] = d.websiteOn ? text(d.website.trimmed()) : std::string();
    nlohmann::ordered_json tags = nlohmann::ordered_json::array();
    for (const QString &tag : d.tags)
        tags.push_back(text(tag));
    body["tags"] = tags;
    return body;
}

std::int64_t PointEditBloc::estimatedMonthlyCost(const PointEditDraft &d) const
{
    return pointedit::monthlyCost(state().baseCost, state().chatCommission,
        pointedit::countedContacts(d.phoneOn, d.phone, d.websiteOn, d.website), int(d.tags.size()));
}

QCoro::Task<void> PointEditBloc::_loadCostAndHistory()
{
    QPointer<PointEditBloc> alive(this);
    const std::uint64_t generation = ++m_loadGeneration;
    const QString id = pointId();
    // Both calls are made before either is awaited.
    auto costTask = m_api->getPointBaseCost(id);
    auto historyTask = m_api->getPointUsernameHistory(id);
    std::optional<nlohmann::json> cost;
    std::optional<nlohmann::json> history;
    try {
        // Each await has its own catch, so one failure does not skip awaiting the other.
        cost = co_await std::move(costTask);
    } catch (const std::exception &error) {
        qCDebug(screenLog).noquote() << "point base cost:" << error.what();
    }
    try {
        history = co_await std::move(historyTask);
    } catch (const std::exception &error) {
        qCDebug(screenLog).noquote() << "point username history:" << error.what();
    }
    // Checked after both awaits. If a username change has started a newer load, this one discards
    // its results.
    if (!alive || generation != m_loadGeneration)
        co_return;
    PointEditState next = state();
    next.costLoaded = true;
    // Costs and history are applied only when both replies arrived. Otherwise costLoaded still
    // turns true with the old values, for example a base cost of 0 before any success.
    if (cost && history) {
        next.baseCost = intOr(*cost, "base_cost", 1);
        next.chatCommission = intOr(*cost, "chat_commission", 0);
        next.history = readHistory(*history);
    }
    emitState(next);
}

QCoro::Task<void> PointEditBloc::_save(SavePointEvent event)
{
    QPointer<PointEditBloc> alive(this);
    // Save and delete each refuse to start while either one runs.
    if (state().saving || state().deleting)
        co_return;
    PointEditState s = state();
    s.saving = true;
    emitState(s);
    try {
        const Point point = co_await m_api->updatePoint(pointId(), saveBody(event.draft));
        if (!alive)
            co_return;
        PointEditState next = state();
        next.saving = false;
        // The returned point replaces the whole stored point, unlike the username requests.
        next.point = point;
        emitState(next);
        emit saved(point);
    } catch (const std::exception &error) {
        if (!alive)
            co_return;
        PointEditState next = state();
        next.saving = false;
        emitState(next);
        emit saveFailed(failure(error));
    }
}

QCoro::Task<void> PointEditBloc::_changeUsername(ChangePointUsernameEvent event)
{
    QPointer<PointEditBloc> alive(this);
    const QString username = event.username.trimmed();
    // The name is trimmed before the empty check, so "  " is ignored and " abc " sends "abc".
    if (username.isEmpty() || state().changingUsername)
        co_return;
    PointEditState s = state();
    s.changingUsername = true;
    emitState(s);
    try {
        const Point point = co_await m_api->changePointUsername(pointId(), username);
        if (!alive)
            co_return;
        PointEditState next = state();
        next.changingUsername = false;
        // Only the username is taken from the reply; all other fields keep their last confirmed
        // values.
        next.point.username = point.username;
        emitState(next);
        emit usernameChanged(point.username.value_or(QString()));
        // Reloads cost and history after the change, in a task of its own.
        run(_loadCostAndHistory());
    } catch (const std::exception &error) {
        if (!alive)
            co_return;
        PointEditState next = state();
        next.changingUsername = false;
        emitState(next);
        emit usernameChangeFailed(failure(error));
    }
}

QCoro::Task<void> PointEditBloc::_restoreUsername(RestorePointUsernameEvent event)
{
    QPointer<PointEditBloc> alive(this);
    // Unlike a change, the restored name is sent untrimmed.
    if (state().restoring || event.username.isEmpty())
        co_return;
    PointEditState s = state();
    s.restoring = true;
    emitState(s);
    try {
        const Point point = co_await m_api->restorePointUsername(pointId(), event.username);
        if (!alive)
            co_return;
        PointEditState next = state();
        next.restoring = false;
        next.point.username = point.username;
        emitState(next);
        emit usernameRestored(point.username.value_or(QString()));
        run(_loadCostAndHistory());
    } catch (const std::exception &error) {
        if (!alive)
            co_return;
        PointEditState next = state();
        next.restoring = false;
        emitState(next);
        emit restoreFailed(failure(error));
    }
}

QCoro::Task<void> PointEditBloc::_delete()
{
    QPointer<PointEditBloc> alive(this);
    if (state().deleting || state().saving)
        co_return;
    PointEditState s = state();
    s.deleting = true;
    emitState(s);
    try {
        co_await m_api->deletePoint(pointId());
        if (!alive)
            co_return;
        PointEditState next = state();
        next.deleting = false;
        emitState(next);
        emit deleted();
    } catch (const std::exception &error) {
        if (!alive)
            co_return;
        PointEditState next = state();
        next.deleting = false;
        emitState(next);
        emit deleteFailed(failure(error));
    }
}

} // namespace moxil
