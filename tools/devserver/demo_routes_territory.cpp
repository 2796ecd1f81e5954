// The dev server's territory: a chat's squares with their neighbours, adding, attacking and upgrading
// squares for Tolvens, and the map's queries over a rectangle (chats, squares, points).

#include "demo_route_set.h"
#include "demo_world.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

namespace moxil::devserver {

namespace {

// The rectangle of a map query; absent when a corner is missing or the south-west corner is not south-west.
struct Bounds {
    // Serves a chat's territory of grid squares and the map's rectangle queries from the shared
    // DemoWorld. Territory changes go through managedChat, which allows only the chat's owner or
    // admins, and then through the adjacency, immunity and attack checks. Every validity check
    // runs before m_world.charge, so a refused request costs nothing. The same handlers are
    // registered under a numeric chat path and a routing key path, and the key is decoded before
    // lookup. Map queries parse their rectangle with boundsOf and test squares by overlap but
    // points by exact position.
    double swLat, swLng, neLat, neLng;
    // Edges are inclusive, so a point exactly on a corner counts as inside.
    bool contains(double lat, double lng) const { return lat >= swLat && lat <= neLat && lng >= swLng && lng <= neLng; }
    // A square's cell overlaps the rectangle.
    bool overlaps(const DemoSquare &square) const
    {
        // A square counts as reaching 0.005 degrees from its centre on each side. So a square
        // whose centre lies just outside the rectangle still overlaps it.
        return square.latitude() + 0.005 >= swLat && square.latitude() - 0.005 <= neLat
            && square.longitude() + 0.005 >= swLng && square.longitude() - 0.005 <= neLng;
    }
};

std::optional<Bounds> boundsOf(const RecordedRequest &request)
{
    const auto swLat = queryNumber(request, "sw_lat");
    const auto swLng = queryNumber(request, "sw_lng");
    const auto neLat = queryNumber(request, "ne_lat");
    const auto neLng = queryNumber(request, "ne_lng");
    // An inverted longitude range is rejected too, so a rectangle crossing the 180th meridian
    // cannot be queried.
    if (!swLat || !swLng || !neLat || !neLng || *swLat > *neLat || *swLng > *neLng)
        return std::nullopt;
    return Bounds { *swLat, *swLng, *neLat, *neLng };
}

class TerritoryRoutes : public DemoRouteSet {
public:
    using DemoRouteSet::DemoRouteSet;

    json territorySquare(const DemoChat &owner, const DemoSquare &square, qint64 userId, const DemoChat *viewed)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        json result = m_world.squareJson(owner, square, userId);
        // Ownership is relative to the chat being viewed, not to the requesting user.
        result["is_owned"] = viewed && viewed->id == owner.id;
        // A foreign square can be attacked unless it is immune or an attack on it is running already.
        result["is_attackable"]
            = viewed && viewed->id != owner.id && !square.isImmune(now) && !square.isUnderAttack(now);
        return result;
    }

    // Whether the cell touches the chat's territory (one of the eight neighbours of an own square).
    static bool touches(const DemoChat &chat, int latCell, int lngCell)
    {
        return std::any_of(chat.squares.cbegin(), chat.squares.cend(), [&](const DemoSquare &square) {
            const int dLat = std::abs(square.latCell - latCell);
            const int dLng = std::abs(square.lngCell - lngCell);
            return dLat <= 1 && dLng <= 1 && (dLat != 0 || dLng != 0);
        });
    }

    // The chat whose territory the caller may change: it exists and the caller manages its territory.
    std::variant<DemoChat *, Reply> managedChat(const QString &key, qint64 userId)
    {
        DemoChat *chat = m_world.chatByKey(key);
        if (!chat)
            return notFound("Chat not found");
        const DemoMember *member = chat->member(userId);
        if (!member || (member->role != QLatin1String("owner") && member->role != QLatin1String("admin")))
            return Reply::json(403, { { "error", "You cannot manage this chat's territory" } });
        return chat;
    }

    // Square ids are matched as decimal text, because the path segment arrives as a string. A
    // non-numeric id simply matches nothing.
    static DemoSquare *ownSquare(DemoChat &chat, const QString &squareId)
    {
        for (DemoSquare &square : chat.squares) {
            if (QString::number(square.id) == squareId)
                return &square;
        }
        return nullptr;
    }

    // Ids start at 500 and are otherwise one above the highest square id across all chats.
    qint64 nextSquareId()
    {
        qint64 id = 500;
        for (const DemoChat &chat : m_world.chats()) {
            for (const DemoSquare &square : chat.squares)
                id = std::max(id, square.id + 1);
        }
        return id;
    }

    // POST .../squares {"latitude", "longitude"}: takes a free cell next to the territory.
    Reply addSquare(const QString &key, const RecordedRequest &request, qint64 userId)
    {
        auto found = managedChat(key, userId);
        if (auto *refusal = std::get_if<Reply>(&found))
            return *refusal;
        DemoChat &chat = *std::get<DemoChat *>(found);
        const auto lat = bodyValue(request, "latitude");
        const auto lng = bodyValue(request, "longitude");
        // A missing or non-numeric coordinate, or one beyond ±85 degrees latitude or ±180 degrees
        // longitude, is refused.
        if (!lat.is_number() || !lng.is_number() || std::fabs(lat.get<double>()) > 85
            || std::fabs(lng.get<double>()) > 180)
            return badRequest("latitude and longitude are required");
        const int latCell = DemoSquare::cellOf(lat.get<double>());
        const int lngCell = DemoSquare::cellOf(lng.get<double>());
        // The checks run in a fixed order: occupied, adjacency, then immunity. The charge comes
        // last, so a refused request costs nothing.
        if (m_world.squareAt(latCell, lngCell).first)
            return badRequest("This square is already occupied");
        if (!touches(chat, latCell, lngCell))
            return badRequest("The square must border the chat's territory");
        if (m_world.freeCellImmunity(latCell, lngCell))
            return badRequest("This square is protected for now");
        if (!m_world.charge(DemoWorld::squareAddCost, "squarePurchase",
                QStringLiteral("Square added to %1").arg(chat.name), chat.id))
            return badRequest("insufficient funds");
        DemoSquare square;
        square.id = nextSquareId();
        square.latCell = latCell;
        square.lngCell = lngCell;
        square.createdAt = QDateTime::currentDateTimeUtc();
        // The reply is built from the appended copy, which is why it reads constLast() instead of
        // the local square.
        chat.squares.append(square);
        return ok(territorySquare(chat, chat.squares.constLast(), userId, &chat));
    }

    // POST .../squares/{id}/attack: starts an attack on a foreign square next to the territory.
    Reply attackSquare(const QString &key, const QString &squareId, qint64 userId)
    {
        auto found = managedChat(key, userId);
        if (auto *refusal = std::get_if<Reply>(&found))
            return *refusal;
        DemoChat &chat = *std::get<DemoChat *>(found);
        DemoChat *owner = nullptr;
        DemoSquare *target = nullptr;
        // All chats are scanned without stopping. If an id were present in several chats, the last
        // one found would win.
        for (DemoChat &other : m_world.chats()) {
            if (DemoSquare *square = ownSquare(other, squareId)) {
                owner = &other;
                target = square;
            }
        }
        if (!target)
            return notFound("Square not found");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        if (owner->id == chat.id)
            return badRequest("You cannot attack your own square");
        if (!touches(chat, target->latCell, target->lngCell))
            return badRequest("The square must border the chat's territory");
        if (target->isImmune(now))
            return badRequest("This square is immune to attacks for now");
        if (target->isUnderAttack(now))
            return badRequest("This square is already under attack");
        // The attack costs the target's level plus a fixed surcharge, charged to the attacking
        // chat's context.
        if (!m_world.charge(target->level + DemoWorld::attackCostOverLevel, "squarePurchase",
                QStringLiteral("Attack on a square of %1").arg(owner->name), chat.id))
            return badRequest("insufficient funds");
        // An attack runs for 24 hours. It makes isUnderAttack true, so a second attack is refused
        // until it ends.
        target->attackExpiresAt = now.addSecs(24 * 3600);
        target->attackerChatId = chat.id;
        // The attack id is derived from the square, so square 501 gives attack 5011.
        return ok({ { "attack",
            { { "id", target->id * 10 + 1 }, { "square_id", target->id }, { "attacker_chat_id", chat.id },
                { "defender_chat_id", owner->id }, { "expires_at", isoUtc(*target->attackExpiresAt) } } } });
    }

    // PUT .../squares/{id}/upgrade: one level up, for ten Tolvens per current level.
    Reply upgradeSquare(const QString &key, const QString &squareId, qint64 userId)
    {
        auto found = managedChat(key, userId);
        if (auto *refusal = std::get_if<Reply>(&found))
            return *refusal;
        DemoChat &chat = *std::get<DemoChat *>(found);
        DemoSquare *square = ownSquare(chat, squareId);
        if (!square)
            return notFound("Square not found");
        // At the top level the upgrade is refused before any charge is made.
        if (square->level >= DemoWorld::maxSquareLevel)
            return badRequest("The square is at its highest level");
        if (!m_world.charge(DemoWorld::upgradeCostPerLevel * square->level, "squareUpgrade",
                QStringLiteral("Square upgraded in %1").arg(chat.name), chat.id))
            return badRequest("insufficient funds");
        ++square->level;
        return ok(territorySquare(chat, *square, userId, &chat));
    }

    void installTerritory()
    {
        const auto territory = [this](const RecordedRequest &, const QRegularExpressionMatch &match, qint64 userId) {
            const DemoChat *chat = m_world.chatByKey(decoded(match.captured(1)));
            if (!chat)
                return notFound("Chat not found");
            json own = json::array();
            json adjacent = json::array();
            // Own cells are marked as seen first, so the neighbour pass never lists them. seen
            // also keeps a cell shared by two own squares from being listed twice.
            QSet<QPair<int, int>> seen;
            for (const DemoSquare &square : chat->squares) {
                own.push_back(territorySquare(*chat, square, userId, chat));
                seen.insert({ square.latCell, square.lngCell });
            }
            // The eight neighbours of every own square: free ones can be added, foreign ones attacked.
            for (const DemoSquare &square : chat->squares) {
                for (int dLat = -1; dLat <= 1; ++dLat) {
                    for (int dLng = -1; dLng <= 1; ++dLng) {
                        const QPair<int, int> cell { square.latCell + dLat, square.lngCell + dLng };
                        if (seen.contains(cell))
                            continue;
                        seen.insert(cell);
                        // squareAt gives the owning chat and square, or null for a free cell.
                        const auto [owner, taken] = m_world.squareAt(cell.first, cell.second);
                        if (owner) {
                            json foreign = territorySquare(*owner, *taken, userId, chat);
                            foreign["is_adjacent"] = true;
                            adjacent.push_back(std::move(foreign));
                            continue;
                        }
                        // A free cell exists only as a placeholder for its coordinates and
                        // vertices. It has a null id and chat, and it can be added but not
                        // attacked.
                        DemoSquare free;
                        free.latCell = cell.first;
                        free.lngCell = cell.second;
                        json freeJson = { { "id", json() }, { "latitude", free.latitude() },
                            { "longitude", free.longitude() }, { "level", 1 }, { "chat_id", json() },
                            { "vertices", free.vertices() }, { "is_owned", false }, { "is_adjacent", true },
                            { "is_attackable", false }, { "is_under_attack", false }, { "checkin_count", 0 } };
                        // attack_immunity_until is sent only when the free cell is still
                        // protected.
                        if (const auto immuneUntil = m_world.freeCellImmunity(cell.first, cell.second))
                            freeJson["attack_immunity_until"] = isoUtc(*immuneUntil);
                        adjacent.push_back(std::move(freeJson));
                    }
                }
            }
            return ok(
                { { "chat", m_world.chatJson(*chat, userId) }, { "squares", own }, { "adjacentSquares", adjacent } });
        };
        // The numeric form and the routing-key form share one handler, and the captured key is
        // decoded before lookup.
        on("GET", QStringLiteral("/chats/(\\d+)/territory"), territory);
        on("GET", QStringLiteral("/routing/chat/([^/]+)/territory"), territory);

        on("POST", QStringLiteral("/chats/(\\d+)/squares"),
            [this](const RecordedRequest &request, const auto &match, qint64 userId) {
                // The numeric path needs no decoding, unlike the routing-key form below.
                return addSquare(match.captured(1), request, userId);
            });
        on("POST", QStringLiteral("/routing/chat/([^/]+)/squares"),
            [this](const RecordedRequest &request, const auto &match, qint64 userId) {
                return addSquare(decoded(match.captured(1)), request, userId);
            });
        const auto attack = [this](const RecordedRequest &, const QRegularExpressionMatch &match, qint64 userId) {
            return attackSquare(decoded(match.captured(1)), decoded(match.captured(2)), userId);
        };
        on("POST", QStringLiteral("/chats/(\\d+)/squares/([^/]+)/attack"), attack);
        on("POST", QStringLiteral("/routing/chat/([^/]+)/squares/([^/]+)/attack"), attack);
        const auto upgrade = [this](const RecordedRequest &, const QRegularExpressionMatch &match, qint64 userId) {
            return upgradeSquare(decoded(match.captured(1)), decoded(match.captured(2)), userId);
        };
        on("PUT", QStringLiteral("/chats/(\\d+)/squares/([^/]+)/upgrade"), upgrade);
        on("PUT", QStringLiteral("/routing/chat/([^/]+)/squares/([^/]+)/upgrade"), upgrade);

        // Reports the 3 by 3 block of cells around the given position, with the centre flagged and
        // occupancy looked up per cell.
        on("GET", QStringLiteral("/chats/squares/check"), [this](const RecordedRequest &request, const auto &, qint64) {
            const auto lat = queryNumber(request, "lat");
            const auto lng = queryNumber(request, "lng");
            if (!lat || !lng || std::fabs(*lat) > 85 || std::fabs(*lng) > 180)
                return badRequest("lat and lng are required");
            const int latCell = DemoSquare::cellOf(*lat);
            const int lngCell = DemoSquare::cellOf(*lng);
            json squares = json::array();
            for (int dLat = -1; dLat <= 1; ++dLat) {
                for (int dLng = -1; dLng <= 1; ++dLng) {
                    DemoSquare cell;
                    cell.latCell = latCell + dLat;
                    cell.lngCell = lngCell + dLng;
                    squares.push_back({ { "vertices", cell.vertices() },
                        { "occupied", m_world.squareAt(cell.latCell, cell.lngCell).first != nullptr },
                        { "is_central", dLat == 0 && dLng == 0 } });
                }
            }
            return ok({ { "squares", squares } });
        });

        on("GET", QStringLiteral("/maps/chats"), [this](const RecordedRequest &request, const auto &, qint64 userId) {
            const auto bounds = boundsOf(request);
            if (!bounds)
                return badRequest("sw_lat, sw_lng, ne_lat and ne_lng are required");
            json list = json::array();
            for (const DemoChat &chat : m_world.chats()) {
                // A chat is listed once if any of its squares overlaps the rectangle.
                if (std::any_of(chat.squares.cbegin(), chat.squares.cend(),
                        [&](const DemoSquare &square) { return bounds->overlaps(square); }))
                    list.push_back(m_world.chatJson(chat, userId));
            }
            return ok(list);
        });

        on("GET", QStringLiteral("/maps/squares"), [this](const RecordedRequest &request, const auto &, qint64 userId) {
            const auto bounds = boundsOf(request);
            if (!bounds)
                return badRequest("sw_lat, sw_lng, ne_lat and ne_lng are required");
            json list = json::array();
            for (const DemoChat &chat : m_world.chats()) {
                for (const DemoSquare &square : chat.squares) {
                    if (bounds->overlaps(square))
                        list.push_back(m_world.squareJson(chat, square, userId));
                }
            }
            return ok(list);
        });

        on("GET", QStringLiteral("/maps/points"), [this](const RecordedRequest &request, const auto &, qint64 userId) {
            const auto bounds = boundsOf(request);
            if (!bounds)
                return badRequest("sw_lat, sw_lng, ne_lat and ne_lng are required");
            json list = json::array();
            for (const DemoPoint &point : m_world.points()) {
                // Points are tested by their exact coordinates with contains, not by cell overlap.
                if (bounds->contains(point.fields["latitude"].get<double>(), point.fields["longitude"].get<double>()))
                    list.push_back(m_world.pointJson(point, userId));
            }
            return ok(list);
        });
    }
};

} // namespace

void installTerritoryRoutes(FakeBackend &backend, DemoWorld &world)
{
    std::make_shared<TerritoryRoutes>(backend, world)->installTerritory();
}

} // namespace moxil::devserver
