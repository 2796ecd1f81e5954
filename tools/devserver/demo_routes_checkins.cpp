// The dev server's base point reads (by chat, id and name; favourites and the user's own; a point's events) and
// check-ins with the day's counters. demo_routes_points.cpp replaces some of these reads afterwards.

#include "demo_route_set.h"
#include "demo_world.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace moxil::devserver {

namespace {

// The point and check-in routes keep only one piece of state of their own, the check-in id
// counter. Everything else is read from and written to the shared DemoWorld.
class PointAndCheckinRoutes : public DemoRouteSet {
public:
    using DemoRouteSet::DemoRouteSet;

    // Keeps the world's point order and serializes each kept point for the requesting user.
    json pointList(qint64 userId, const std::function<bool(const DemoPoint &)> &keep)
    {
        json list = json::array();
        for (const DemoPoint &point : m_world.points()) {
            if (keep(point))
                list.push_back(m_world.pointJson(point, userId));
        }
        return list;
    }

    json checkinCounters(qint64 userId)
    {
        // Only the demo account has a counter; any other user always reports 0 used. The remaining
        // count is clamped, so it shows 0 rather than a negative number once the free limit is
        // passed.
        const qint64 count = userId == m_world.demoUserId() ? m_world.dailyCheckins() : 0;
        return { { "daily_count", count }, { "remaining_free", std::max<qint64>(DemoWorld::dailyFreeLimit - count, 0) },
            { "daily_free_limit", DemoWorld::dailyFreeLimit } };
    }

    // POST "/checkins" {"chat_id", "latitude", "longitude", ["point_id"], "notify_chat"}: a member checks in
    // inside the chat's territory; beyond the day's free check-ins each one costs a Tolven.
    Reply checkIn(const RecordedRequest &request, qint64 userId)
    {
        // chat_id may be a string or an integer. Any other type yields an empty key, which is then
        // looked up like any other.
        const auto chatId = bodyValue(request, "chat_id");
        const QString key = chatId.is_string() ? QString::fromStdString(chatId.get<std::string>())
            : chatId.is_number_integer()       ? QString::number(chatId.get<qint64>())
                                               : QString();
        DemoChat *chat = m_world.chatByKey(key);
        if (!chat)
            return notFound("Chat not found");
        if (!chat->member(userId))
            return Reply::json(403, { { "error", "Join the chat to check in" } });
        const auto lat = bodyValue(request, "latitude");
        const auto lng = bodyValue(request, "longitude");
        // Missing coordinates become null and fail the number check. Out-of-range values are
        // refused too: a latitude of 86 or a longitude of -181 gets a 400.
        if (!lat.is_number() || !lng.is_number() || std::fabs(lat.get<double>()) > 85
            || std::fabs(lng.get<double>()) > 180)
            return badRequest("latitude and longitude are required");
        // The coordinates are turned into cells, and the owner of that square must be this very
        // chat. A square owned by another chat, or by none, is refused.
        const auto [owner, square]
            = m_world.squareAt(DemoSquare::cellOf(lat.get<double>()), DemoSquare::cellOf(lng.get<double>()));
        if (owner != chat)
            return badRequest("You are not inside the chat's territory");
        DemoPoint *point = nullptr;
        const auto pointId = bodyValue(request, "point_id");
        // point_id is optional. A string that is not a number parses to 0 through toLongLong
        // before the lookup.
        if (!pointId.is_null()) {
            const QString id = pointId.is_string() ? QString::fromStdString(pointId.get<std::string>())
                : pointId.is_number_integer()      ? QString::number(pointId.get<qint64>())
                                                   : QString();
            point = m_world.pointById(id.toLongLong());
            if (!point)
                return notFound("Point not found");
        }
        // Only the demo account pays and is counted. With --no-funds every check-in is refused,
        // including free ones. Otherwise, with a free limit of N, the (N+1)-th check-in of the day
        // is the first one charged.
        const bool demo = userId == m_world.demoUserId();
        if (demo) {
            const bool paid = m_world.dailyCheckins() >= DemoWorld::dailyFreeLimit;
            if (m_world.noFunds()
                || (paid
                    && !m_world.charge(DemoWorld::checkinCost, "purchase",
                        QStringLiteral("Check-in in %1").arg(chat->name), chat->id)))
                return badRequest("insufficient funds");
            // The check-in is counted only after any charge succeeds, so a refused check-in never
            // uses up a free one.
            m_world.countCheckin();
        }
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Square and point counters go up for every user, demo account or not.
        ++square->checkinCount;
        square->lastCheckin = now;
        if (point)
            point->fields["checkin_count"] = point->fields.value("checkin_count", qint64(0)) + 1;
        // Ids continue from 900 and rise by one with each successful check-in for the life of this
        // object.
        ++m_checkinId;
        // The counters are read after countCheckin(), so the reply already includes this check-in.
        json result = checkinCounters(userId);
        result["checkin"] = { { "id", m_checkinId }, { "user_id", userId }, { "chat_id", chat->id },
            { "point_id", point ? point->fields["id"] : json() }, { "latitude", lat }, { "longitude", lng },
            { "timestamp", isoUtc(now) } };
        return ok(result);
    }

    void installPoints()
    {
        on("GET", QStringLiteral("/chats/([^/]+)/points"),
            [this](const RecordedRequest &, const auto &match, qint64 userId) {
                const DemoChat *chat = m_world.chatByKey(decoded(match.captured(1)));
                if (!chat)
                    return notFound("Chat not found");
                const qint64 chatId = chat->id;
                // This one answers with the bare list.
                return Reply::json(200, pointList(userId, [chatId](const DemoPoint &p) {
                    return p.fields["chat_id"].get<qint64>() == chatId;
                }));
            });

        on("GET", QStringLiteral("/points/(\\d+)"), [this](const RecordedRequest &, const auto &match, qint64 userId) {
            const DemoPoint *point = m_world.pointById(match.captured(1).toLongLong());
            return point ? ok(m_world.pointJson(*point, userId)) : notFound("Point not found");
        });
        // Matches the username ignoring case, and the first match in world order wins. A point
        // without a string username compares as an empty name.
        on("GET", QStringLiteral("/routing/point/([^/]+)"),
            [this](const RecordedRequest &, const auto &match, qint64 userId) {
                const QString name = decoded(match.captured(1));
                for (const DemoPoint &point : m_world.points()) {
                    if (QString::fromStdString(point.fields.value("username", json("")).is_string()
                                ? point.fields["username"].get<std::string>()
                                : std::string())
                            .compare(name, Qt::CaseInsensitive)
                        == 0)
                        return ok(m_world.pointJson(point, userId));
                }
                return notFound("Point not found");
            });

        // Any account other than the demo account gets an empty list.
        on("GET", QStringLiteral("/points/favorites"), [this](const RecordedRequest &, const auto &, qint64 userId) {
            return ok(pointList(userId, [this, userId](const DemoPoint &p) {
                return userId == m_world.demoUserId() && m_world.favorites().contains(p.fields["id"].get<qint64>());
            }));
        });
        on("GET", QStringLiteral("/points/my"), [this](const RecordedRequest &, const auto &, qint64 userId) {
            return ok(pointList(
                userId, [userId](const DemoPoint &p) { return p.fields["owner_id"].get<qint64>() == userId; }));
        });

        // Toggles the favourite: remove() returns false when the id is absent, and then the id is
        // inserted. The reply is read from pointJson after the toggle, so it reflects the new
        // state.
        on("POST", QStringLiteral("/points/(\\d+)/favorite"),
            [this](const RecordedRequest &, const auto &match, qint64 userId) {
                const DemoPoint *point = m_world.pointById(match.captured(1).toLongLong());
                if (!point)
                    return notFound("Point not found");
                if (userId != m_world.demoUserId())
                    return Reply::json(403, { { "error", "Favourites are kept for the demo account only" } });
                const qint64 id = point->fields["id"].get<qint64>();
                if (!m_world.favorites().remove(id))
                    m_world.favorites().insert(id);
                const json current = m_world.pointJson(*point, userId);
                return ok(
                    { { "is_favorited", current["is_favorited"] }, { "favorites_count", current["favorites_count"] } });
            });

        // Any signed-in user may read a point's events, with no membership check. Events keep the
        // world's order, and an unknown point id gives an empty list.
        on("GET", QStringLiteral("/events/point/(\\d+)"), [this](const RecordedRequest &, const auto &match, qint64) {
            const qint64 pointId = match.captured(1).toLongLong();
            json list = json::array();
            for (const json &event : m_world.events()) {
                if (event["point_id"].get<qint64>() == pointId)
                    list.push_back(event);
            }
            return ok(list);
        });

        on("GET", QStringLiteral("/checkins/today"),
            [this](const RecordedRequest &, const auto &, qint64 userId) { return ok(checkinCounters(userId)); });
        on("POST", QStringLiteral("/checkins"),
            [this](const RecordedRequest &request, const auto &, qint64 userId) { return checkIn(request, userId); });
    }

private:
    // The first check-in receives id 901, because the counter is incremented before use.
    qint64 m_checkinId = 900;
};

} // namespace

void installPointAndCheckinRoutes(FakeBackend &backend, DemoWorld &world)
{
    // The routes live under a shared_ptr, as for the chat routes, and install themselves
    // immediately.
    std::make_shared<PointAndCheckinRoutes>(backend, world)->installPoints();
}

} // namespace moxil::devserver
