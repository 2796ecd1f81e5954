#include "demo_routes.h"

#include "demo_replies.h"
#include "demo_world.h"
#include "tile_renderer.h"

#include "core/utils/date_time.h"
#include "support/fake_backend.h"

#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>
#include <variant>

namespace moxil::devserver {

namespace {

// The rectangle of a map query; absent when a corner is missing or the south-west corner is not south-west.
struct Bounds {
    double swLat, swLng, neLat, neLng;
    bool contains(double lat, double lng) const { return lat >= swLat && lat <= neLat && lng >= swLng && lng <= neLng; }
    // A square's cell overlaps the rectangle.
    bool overlaps(const DemoSquare &square) const
    {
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
    if (!swLat || !swLng || !neLat || !neLng || *swLat > *neLat || *swLng > *neLng)
        return std::nullopt;
    return Bounds { *swLat, *swLng, *neLat, *neLng };
}

// A member of the JSON body, null when absent.
nlohmann::ordered_json bodyValue(const RecordedRequest &request, const char *key)
{
    if (!request.body.is_object() || !request.body.contains(key))
        return nullptr;
    return request.body[key];
}

qint64 micros(const QDateTime &at)
{
    return at.toMSecsSinceEpoch() * 1000;
}

// Every handler holds the routes object, so it lives exactly as long as the backend's route table.
class Routes : public std::enable_shared_from_this<Routes> {
public:
    Routes(FakeBackend &backend, DemoWorld &world)
        : m_backend(backend)
        , m_world(world)
    {
    }

    void install()
    {
        installChats();
        installTerritory();
        installMessages();
        installPoints();
        installAccount();
        installLookups();
        installSync();
    }

private:
    void on(const QByteArray &method, const QString &pattern, UserHandler handler)
    {
        onSignedIn(m_backend, shared_from_this(), method, pattern, std::move(handler));
    }

    // The chats the user belongs to, the most recently active first.
    QList<const DemoChat *> chatsOf(qint64 userId)
    {
        QList<const DemoChat *> result;
        for (const DemoChat &chat : m_world.chats()) {
            if (chat.member(userId))
                result.append(&chat);
        }
        const auto lastActivity = [this](const DemoChat *chat) {
            const QList<DemoMessage> &messages = m_world.messages(chat->id);
            return messages.isEmpty() ? chat->createdAt : messages.constLast().sentAt;
        };
        std::stable_sort(result.begin(), result.end(),
            [&](const DemoChat *a, const DemoChat *b) { return lastActivity(a) > lastActivity(b); });
        return result;
    }

    json chatWithActions(const DemoChat &chat, qint64 userId)
    {
        return { { "chat", m_world.chatJson(chat, userId) }, { "actions", m_world.actionsJson(chat, userId) } };
    }

    // ---- Chats ----

    void installChats()
    {
        on("GET", QStringLiteral("/chats"), [this](const RecordedRequest &, const auto &, qint64 userId) {
            json list = json::array();
            for (const DemoChat *chat : chatsOf(userId))
                list.push_back(m_world.chatJson(*chat, userId));
            return ok(list);
        });

        const auto lookup = [this](const RecordedRequest &, const QRegularExpressionMatch &match, qint64 userId) {
            const DemoChat *chat = m_world.chatByKey(decoded(match.captured(1)));
            return chat ? ok(chatWithActions(*chat, userId)) : notFound("Chat not found");
        };
        on("GET", QStringLiteral("/chats/(\\d+)"), lookup);
        on("GET", QStringLiteral("/routing/chat/([^/]+)"), lookup);

        on("GET", QStringLiteral("/chats/([^/]+)/members"), [this](const RecordedRequest &, const auto &match, qint64) {
            const DemoChat *chat = m_world.chatByKey(decoded(match.captured(1)));
            if (!chat)
                return notFound("Chat not found");
            json list = json::array();
            for (const DemoMember &member : chat->members)
                list.push_back(m_world.memberJson(*chat, member));
            return ok(list);
        });

        on("GET", QStringLiteral("/chats/([^/]+)/leaderboard"),
            [this](const RecordedRequest &, const auto &match, qint64) {
                const DemoChat *chat = m_world.chatByKey(decoded(match.captured(1)));
                if (!chat)
                    return notFound("Chat not found");
                json list = json::array();
                for (const DemoMember &member : chat->members) {
                    const json user = m_world.userJson(member.userId);
                    list.push_back({ { "user_id", member.userId }, { "username", user.value("username", json()) },
                        { "name", user.value("name", json()) }, { "avatar_emoji", user.value("avatar_emoji", json()) },
                        { "avatar_color", user.value("avatar_color", json()) },
                        { "score", user.value("reputation_score", 0) / 4 } });
                }
                std::stable_sort(list.begin(), list.end(),
                    [](const json &a, const json &b) { return a["score"].get<int>() > b["score"].get<int>(); });
                return ok(list);
            });

        on("POST", QStringLiteral("/chats/direct"),
            [this](const RecordedRequest &request, const auto &, qint64 userId) {
                const auto peer = bodyValue(request, "user_id");
                if (!peer.is_number_integer())
                    return badRequest("user_id is required");
                const qint64 peerId = peer.get<qint64>();
                if (peerId == userId || m_world.userJson(peerId).is_null())
                    return notFound("User not found");
                // One direct chat per pair of people: the existing one answers, also when a side had left it
                // (both are members again), so neither ends up with a second chat with the other.
                for (DemoChat &chat : m_world.chats()) {
                    const bool pair = (chat.ownerId == userId && chat.peerId == peerId)
                        || (chat.ownerId == peerId && chat.peerId == userId);
                    if (!chat.isDirect() || !(pair || (chat.member(userId) && chat.member(peerId))))
                        continue;
                    for (const qint64 side : { userId, peerId }) {
                        if (!chat.member(side))
                            chat.members.append(
                                DemoMember { side, QStringLiteral("member"), QDateTime::currentDateTimeUtc() });
                    }
                    return ok(m_world.chatJson(chat, userId));
                }
                DemoChat chat;
                qint64 id = 100;
                for (const DemoChat &existing : m_world.chats())
                    id = std::max(id, existing.id + 1);
                chat.id = id;
                chat.name = QString::fromStdString(m_world.userJson(peerId).value("name", std::string()));
                chat.icon = QStringLiteral("person");
                chat.color = QStringLiteral("#007AFF");
                chat.type = 4;
                chat.ownerId = userId;
                chat.createdAt = QDateTime::currentDateTimeUtc();
                chat.peerId = peerId;
                chat.members = { DemoMember { userId, QStringLiteral("member"), chat.createdAt },
                    DemoMember { peerId, QStringLiteral("member"), chat.createdAt } };
                m_world.chats().append(chat);
                return ok(m_world.chatJson(m_world.chats().constLast(), userId));
            });

        on("DELETE", QStringLiteral("/chats/([^/]+)/leave"),
            [this](const RecordedRequest &, const auto &match, qint64 userId) {
                DemoChat *chat = m_world.chatByKey(decoded(match.captured(1)));
                if (!chat)
                    return notFound("Chat not found");
                if (chat->ownerId == userId)
                    return badRequest("The owner cannot leave the chat");
                chat->members.removeIf([userId](const DemoMember &member) { return member.userId == userId; });
                return done();
            });

        on("PUT", QStringLiteral("/chats/([^/]+)/member-settings"),
            [](const RecordedRequest &, const auto &, qint64) { return done(); });
    }

    // ---- Territory and the map ----

    json territorySquare(const DemoChat &owner, const DemoSquare &square, qint64 userId, const DemoChat *viewed)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        json result = m_world.squareJson(owner, square, userId);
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

    static DemoSquare *ownSquare(DemoChat &chat, const QString &squareId)
    {
        for (DemoSquare &square : chat.squares) {
            if (QString::number(square.id) == squareId)
                return &square;
        }
        return nullptr;
    }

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
        if (!lat.is_number() || !lng.is_number() || std::fabs(lat.get<double>()) > 85
            || std::fabs(lng.get<double>()) > 180)
            return badRequest("latitude and longitude are required");
        const int latCell = DemoSquare::cellOf(lat.get<double>());
        const int lngCell = DemoSquare::cellOf(lng.get<double>());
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
        if (!m_world.charge(target->level + DemoWorld::attackCostOverLevel, "squarePurchase",
                QStringLiteral("Attack on a square of %1").arg(owner->name), chat.id))
            return badRequest("insufficient funds");
        target->attackExpiresAt = now.addSecs(24 * 3600);
        target->attackerChatId = chat.id;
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
                        const auto [owner, taken] = m_world.squareAt(cell.first, cell.second);
                        if (owner) {
                            json foreign = territorySquare(*owner, *taken, userId, chat);
                            foreign["is_adjacent"] = true;
                            adjacent.push_back(std::move(foreign));
                            continue;
                        }
                        DemoSquare free;
                        free.latCell = cell.first;
                        free.lngCell = cell.second;
                        json freeJson = { { "id", json() }, { "latitude", free.latitude() },
                            { "longitude", free.longitude() }, { "level", 1 }, { "chat_id", json() },
                            { "vertices", free.vertices() }, { "is_owned", false }, { "is_adjacent", true },
                            { "is_attackable", false }, { "is_under_attack", false }, { "checkin_count", 0 } };
                        if (const auto immuneUntil = m_world.freeCellImmunity(cell.first, cell.second))
                            freeJson["attack_immunity_until"] = isoUtc(*immuneUntil);
                        adjacent.push_back(std::move(freeJson));
                    }
                }
            }
            return ok(
                { { "chat", m_world.chatJson(*chat, userId) }, { "squares", own }, { "adjacentSquares", adjacent } });
        };
        on("GET", QStringLiteral("/chats/(\\d+)/territory"), territory);
        on("GET", QStringLiteral("/routing/chat/([^/]+)/territory"), territory);

        on("POST", QStringLiteral("/chats/(\\d+)/squares"),
            [this](const RecordedRequest &request, const auto &match, qint64 userId) {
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
                if (bounds->contains(point.fields["latitude"].get<double>(), point.fields["longitude"].get<double>()))
                    list.push_back(m_world.pointJson(point, userId));
            }
            return ok(list);
        });
    }

    // ---- Messages ----

    // A page of the chat's messages, newest first, `offset` counted from the newest.
    Reply page(const DemoChat &chat, const RecordedRequest &request)
    {
        bool limitOk = false;
        bool offsetOk = false;
        const qint64 limit = queryValue(request, "limit").toLongLong(&limitOk);
        const qint64 offset = queryValue(request, "offset").toLongLong(&offsetOk);
        const QList<DemoMessage> &messages = m_world.messages(chat.id);
        const qint64 take = limitOk ? std::clamp<qint64>(limit, 0, 200) : 50;
        const qint64 skip = offsetOk ? std::max<qint64>(offset, 0) : 0;
        json list = json::array();
        for (qint64 i = messages.size() - 1 - skip; i >= 0 && qint64(list.size()) < take; --i)
            list.push_back(m_world.messageJson(messages[i]));
        return ok(list);
    }

    Reply send(DemoChat *chat, const RecordedRequest &request, qint64 userId)
    {
        if (!chat)
            return notFound("Chat not found");
        if (!chat->member(userId))
            return Reply::json(403, { { "error", "Join the chat to write in it" } });
        const QString content = bodyText(request, "content");
        if (content.trimmed().isEmpty())
            return badRequest("content is required");
        QString type = bodyText(request, "type");
        if (type != QLatin1String("image") && type != QLatin1String("video"))
            type = QStringLiteral("text");
        const json message = m_world.messageJson(m_world.addMessage(chat->id, userId, content, type));
        if (userId != m_world.demoUserId() && chat->member(m_world.demoUserId()))
            ++chat->unreadCount;
        pushToMembers(*chat, "new_message", message);
        return ok(message);
    }

    // The real-time frame every member's open sockets get (the sender's other windows included).
    void pushToMembers(const DemoChat &chat, const char *type, const json &data)
    {
        for (const DemoMember &member : chat.members)
            m_backend.pushJsonTo(member.userId, { { "type", type }, { "data", data } });
    }

    DemoMessage *messageOf(const QRegularExpressionMatch &match)
    {
        return m_world.messageById(match.captured(1).toLongLong());
    }

    void installMessages()
    {
        on("GET", QStringLiteral("/messages/chat/(\\d+)"),
            [this](const RecordedRequest &request, const auto &match, qint64) {
                const DemoChat *chat = m_world.chatById(match.captured(1).toLongLong());
                return chat ? page(*chat, request) : notFound("Chat not found");
            });
        on("GET", QStringLiteral("/routing/chat/([^/]+)/messages"),
            [this](const RecordedRequest &request, const auto &match, qint64) {
                const DemoChat *chat = m_world.chatByKey(decoded(match.captured(1)));
                return chat ? page(*chat, request) : notFound("Chat not found");
            });

        on("POST", QStringLiteral("/messages"), [this](const RecordedRequest &request, const auto &, qint64 userId) {
            const auto chatId = bodyValue(request, "chat_id");
            const QString key = chatId.is_string() ? QString::fromStdString(chatId.get<std::string>())
                : chatId.is_number_integer()       ? QString::number(chatId.get<qint64>())
                                                   : QString();
            return send(m_world.chatByKey(key), request, userId);
        });
        on("POST", QStringLiteral("/routing/chat/([^/]+)/messages"),
            [this](const RecordedRequest &request, const auto &match, qint64 userId) {
                return send(m_world.chatByKey(decoded(match.captured(1))), request, userId);
            });

        on("GET", QStringLiteral("/messages/(\\d+)/context"),
            [this](const RecordedRequest &, const auto &match, qint64) {
                const DemoMessage *message = messageOf(match);
                if (!message)
                    return notFound("Message not found");
                const QList<DemoMessage> &messages = m_world.messages(message->chatId);
                for (qsizetype i = 0; i < messages.size(); ++i) {
                    if (messages[i].id == message->id)
                        return ok({ { "offset", messages.size() - 1 - i } });
                }
                return notFound("Message not found");
            });

        on("POST", QStringLiteral("/messages/(\\d+)/reactions"),
            [this](const RecordedRequest &request, const auto &match, qint64 userId) {
                DemoMessage *message = messageOf(match);
                if (!message)
                    return notFound("Message not found");
                const QString emoji = bodyText(request, "emoji");
                if (emoji.isEmpty())
                    return badRequest("emoji is required");
                message->reactions.removeIf(
                    [&](const DemoReaction &r) { return r.userId == userId && r.emoji == emoji; });
                message->reactions.append(DemoReaction { userId, emoji, QDateTime::currentDateTimeUtc() });
                return done();
            });
        on("DELETE", QStringLiteral("/messages/(\\d+)/reactions/([^/]+)"),
            [this](const RecordedRequest &, const auto &match, qint64 userId) {
                DemoMessage *message = messageOf(match);
                if (!message)
                    return notFound("Message not found");
                const QString emoji = decoded(match.captured(2));
                message->reactions.removeIf(
                    [&](const DemoReaction &r) { return r.userId == userId && r.emoji == emoji; });
                return done();
            });

        on("POST", QStringLiteral("/messages/(\\d+)/pin"),
            [this](const RecordedRequest &request, const auto &match, qint64) {
                DemoMessage *message = messageOf(match);
                if (!message)
                    return notFound("Message not found");
                const auto pinned = bodyValue(request, "is_pinned");
                if (!pinned.is_boolean())
                    return badRequest("is_pinned is required");
                message->isPinned = pinned.get<bool>();
                return done();
            });

        on("DELETE", QStringLiteral("/messages/(\\d+)"),
            [this](const RecordedRequest &, const auto &match, qint64 userId) {
                DemoMessage *message = messageOf(match);
                if (!message)
                    return notFound("Message not found");
                const DemoChat *chat = m_world.chatById(message->chatId);
                const DemoMember *member = chat ? chat->member(userId) : nullptr;
                const bool manages
                    = member && (member->role == QLatin1String("owner") || member->role == QLatin1String("admin"));
                if (message->senderId != userId && !manages)
                    return Reply::json(403, { { "error", "You cannot delete this message" } });
                const qint64 id = message->id;
                const qint64 chatId = message->chatId;
                m_world.messages(chatId).removeIf([id](const DemoMessage &m) { return m.id == id; });
                m_world.deletedMessageIds().append(id);
                if (chat)
                    pushToMembers(
                        *chat, "delete_message", { { "message_id", std::to_string(id) }, { "chat_id", chatId } });
                return done();
            });
    }

    // ---- Points, events and check-ins ----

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
        const qint64 count = userId == m_world.demoUserId() ? m_world.dailyCheckins() : 0;
        return { { "daily_count", count }, { "remaining_free", std::max<qint64>(DemoWorld::dailyFreeLimit - count, 0) },
            { "daily_free_limit", DemoWorld::dailyFreeLimit } };
    }

    // POST "/checkins" {"chat_id", "latitude", "longitude", ["point_id"], "notify_chat"}: a member checks in
    // inside the chat's territory; beyond the day's free check-ins each one costs a Tolven.
    Reply checkIn(const RecordedRequest &request, qint64 userId)
    {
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
        if (!lat.is_number() || !lng.is_number() || std::fabs(lat.get<double>()) > 85
            || std::fabs(lng.get<double>()) > 180)
            return badRequest("latitude and longitude are required");
        const auto [owner, square]
            = m_world.squareAt(DemoSquare::cellOf(lat.get<double>()), DemoSquare::cellOf(lng.get<double>()));
        if (owner != chat)
            return badRequest("You are not inside the chat's territory");
        DemoPoint *point = nullptr;
        const auto pointId = bodyValue(request, "point_id");
        if (!pointId.is_null()) {
            const QString id = pointId.is_string() ? QString::fromStdString(pointId.get<std::string>())
                : pointId.is_number_integer()      ? QString::number(pointId.get<qint64>())
                                                   : QString();
            point = m_world.pointById(id.toLongLong());
            if (!point)
                return notFound("Point not found");
        }
        const bool demo = userId == m_world.demoUserId();
        if (demo) {
            const bool paid = m_world.dailyCheckins() >= DemoWorld::dailyFreeLimit;
            if (m_world.noFunds()
                || (paid
                    && !m_world.charge(
                        DemoWorld::checkinCost, "purchase", QStringLiteral("Check-in in %1").arg(chat->name), chat->id)))
                return badRequest("insufficient funds");
            m_world.countCheckin();
        }
        const QDateTime now = QDateTime::currentDateTimeUtc();
        ++square->checkinCount;
        square->lastCheckin = now;
        if (point)
            point->fields["checkin_count"] = point->fields.value("checkin_count", qint64(0)) + 1;
        ++m_checkinId;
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

        on("GET", QStringLiteral("/points/favorites"), [this](const RecordedRequest &, const auto &, qint64 userId) {
            return ok(pointList(userId, [this, userId](const DemoPoint &p) {
                return userId == m_world.demoUserId() && m_world.favorites().contains(p.fields["id"].get<qint64>());
            }));
        });
        on("GET", QStringLiteral("/points/my"), [this](const RecordedRequest &, const auto &, qint64 userId) {
            return ok(pointList(
                userId, [userId](const DemoPoint &p) { return p.fields["owner_id"].get<qint64>() == userId; }));
        });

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

    // ---- Wallet and notifications ----

    void installAccount()
    {
        on("GET", QStringLiteral("/wallet"), [this](const RecordedRequest &, const auto &, qint64 userId) {
            const qint64 balance = userId == m_world.demoUserId() ? m_world.balance() : 0;
            return ok({ { "user_id", userId }, { "balance", balance },
                { "updated_at", isoUtc(QDateTime::currentDateTimeUtc()) } });
        });

        on("GET", QStringLiteral("/wallet/transactions"),
            [this](const RecordedRequest &request, const auto &, qint64 userId) {
                bool yearOk = false;
                bool monthOk = false;
                const int year = queryValue(request, "year").toInt(&yearOk);
                const int month = queryValue(request, "month").toInt(&monthOk);
                if (!yearOk || !monthOk || month < 1 || month > 12)
                    return badRequest("year and month are required");
                json list = json::array();
                for (const json &transaction : m_world.transactions()) {
                    const QDateTime at = QDateTime::fromString(
                        QString::fromStdString(transaction["timestamp"].get<std::string>()), Qt::ISODateWithMs);
                    if (transaction["user_id"].get<qint64>() == userId && at.date().year() == year
                        && at.date().month() == month)
                        list.push_back(transaction);
                }
                return ok(list);
            });

        on("GET", QStringLiteral("/notifications"), [this](const RecordedRequest &, const auto &, qint64 userId) {
            json list = json::array();
            if (userId == m_world.demoUserId()) {
                for (const json &notification : m_world.notifications())
                    list.push_back(notification);
            }
            return ok(list);
        });
        on("GET", QStringLiteral("/notifications/unread-count"),
            [this](const RecordedRequest &, const auto &, qint64 userId) {
                qint64 count = 0;
                if (userId == m_world.demoUserId()) {
                    for (const json &notification : m_world.notifications())
                        count += notification["is_read"].get<bool>() ? 0 : 1;
                }
                return ok({ { "count", count } });
            });
        on("PUT", QStringLiteral("/notifications/(\\d+)/read"),
            [this](const RecordedRequest &, const auto &match, qint64) {
                const qint64 id = match.captured(1).toLongLong();
                for (json &notification : m_world.notifications()) {
                    if (notification["id"].get<qint64>() == id) {
                        notification["is_read"] = true;
                        return done();
                    }
                }
                return notFound("Notification not found");
            });
        on("PUT", QStringLiteral("/notifications/read"), [this](const RecordedRequest &, const auto &, qint64) {
            for (json &notification : m_world.notifications())
                notification["is_read"] = true;
            return done();
        });
        on("DELETE", QStringLiteral("/notifications/(\\d+)"),
            [this](const RecordedRequest &, const auto &match, qint64) {
                const qint64 id = match.captured(1).toLongLong();
                const auto removed = m_world.notifications().removeIf(
                    [id](const json &notification) { return notification["id"].get<qint64>() == id; });
                return removed ? done() : notFound("Notification not found");
            });
        on("DELETE", QStringLiteral("/notifications"), [this](const RecordedRequest &, const auto &, qint64) {
            m_world.notifications().clear();
            return done();
        });

        on("GET", QStringLiteral("/users/me/blocks"),
            [](const RecordedRequest &, const auto &, qint64) { return ok(json::array()); });
    }

    // ---- Search and name routing ----

    std::optional<qint64> userIdByUsername(const QString &name)
    {
        for (const DemoChat &chat : m_world.chats()) {
            for (const DemoMember &member : chat.members) {
                const json user = m_world.userJson(member.userId);
                if (user.value("username", json()).is_string()
                    && QString::fromStdString(user["username"].get<std::string>()).compare(name, Qt::CaseInsensitive)
                        == 0)
                    return member.userId;
            }
        }
        return std::nullopt;
    }

    static bool matches(const json &value, const QString &query)
    {
        return value.is_string()
            && QString::fromStdString(value.get<std::string>()).contains(query, Qt::CaseInsensitive);
    }

    void installLookups()
    {
        on("GET", QStringLiteral("/routing/resolve/([^/]+)"),
            [this](const RecordedRequest &, const auto &match, qint64) {
                const QString name = decoded(match.captured(1));
                if (const DemoChat *chat = m_world.chatByKey(name); chat && !chat->username.isEmpty())
                    return ok({ { "entity_type", "chat" }, { "id", chat->id },
                        { "username", chat->username.toStdString() } });
                for (const DemoPoint &point : m_world.points()) {
                    const json &username = point.fields["username"];
                    if (username.is_string()
                        && QString::fromStdString(username.get<std::string>()).compare(name, Qt::CaseInsensitive) == 0)
                        return ok(
                            { { "entity_type", "point" }, { "id", point.fields["id"] }, { "username", username } });
                }
                if (const auto userId = userIdByUsername(name))
                    return ok({ { "entity_type", "user" }, { "id", *userId }, { "username", name.toStdString() } });
                return notFound("Not found");
            });

        on("GET", QStringLiteral("/routing/user/([^/]+)"), [this](const RecordedRequest &, const auto &match, qint64) {
            const auto userId = userIdByUsername(decoded(match.captured(1)));
            return userId ? ok(m_world.userJson(*userId)) : notFound("User not found");
        });

        on("GET", QStringLiteral("/users/search"), [this](const RecordedRequest &request, const auto &, qint64) {
            const QString query = queryValue(request, "q").trimmed();
            json list = json::array();
            QSet<qint64> seen;
            for (const DemoChat &chat : m_world.chats()) {
                for (const DemoMember &member : chat.members) {
                    const json user = m_world.userJson(member.userId);
                    if (seen.contains(member.userId) || query.isEmpty())
                        continue;
                    if (matches(user.value("name", json()), query) || matches(user.value("username", json()), query)) {
                        seen.insert(member.userId);
                        list.push_back(user);
                    }
                }
            }
            return ok(list);
        });

        // The universal search answers at the top level, without "data".
        on("GET", QStringLiteral("/search"), [this](const RecordedRequest &request, const auto &, qint64) {
            const QString query = queryValue(request, "q").trimmed();
            json chats = json::array();
            json users = json::array();
            json points = json::array();
            if (!query.isEmpty()) {
                QSet<qint64> seen;
                for (const DemoChat &chat : m_world.chats()) {
                    if (!chat.isDirect()
                        && (chat.name.contains(query, Qt::CaseInsensitive)
                            || chat.username.contains(query, Qt::CaseInsensitive)))
                        chats.push_back({ { "id", chat.id }, { "name", chat.name.toStdString() },
                            { "username", chat.username.toStdString() }, { "type", chat.type } });
                    for (const DemoMember &member : chat.members) {
                        const json user = m_world.userJson(member.userId);
                        if (!seen.contains(member.userId)
                            && (matches(user.value("name", json()), query)
                                || matches(user.value("username", json()), query))) {
                            seen.insert(member.userId);
                            users.push_back({ { "id", member.userId }, { "username", user.value("username", json("")) },
                                { "reputation_score", user.value("reputation_score", 0) } });
                        }
                    }
                }
                for (const DemoPoint &point : m_world.points()) {
                    if (matches(point.fields["name"], query) || matches(point.fields["description"], query))
                        points.push_back({ { "id", point.fields["id"] }, { "name", point.fields["name"] },
                            { "description", point.fields["description"] }, { "lat", point.fields["latitude"] },
                            { "lon", point.fields["longitude"] } });
                }
            }
            return Reply::json(200, { { "chats", chats }, { "users", users }, { "points", points } });
        });
    }

    // ---- Incremental synchronisation ----

    void installSync()
    {
        on("GET", QStringLiteral("/sync"), [this](const RecordedRequest &request, const auto &, qint64 userId) {
            const std::optional<DateTime> since = DateTime::parseIso(queryValue(request, "since"));
            if (!since)
                return badRequest("since must be an ISO-8601 time");
            json chats = json::array();
            json messages = json::array();
            for (const DemoChat *chat : chatsOf(userId)) {
                chats.push_back(m_world.chatJson(*chat, userId));
                for (const DemoMessage &message : m_world.messages(chat->id)) {
                    if (micros(message.sentAt) > since->micros())
                        messages.push_back(m_world.messageJson(message));
                }
            }
            json deleted = json::array();
            for (const qint64 id : m_world.deletedMessageIds())
                deleted.push_back(std::to_string(id));
            return ok({ { "chats", chats }, { "messages", messages }, { "deleted_message_ids", deleted },
                { "balance", userId == m_world.demoUserId() ? m_world.balance() : 0 },
                { "sync_at", isoUtc(QDateTime::currentDateTimeUtc()) } });
        });
    }

    FakeBackend &m_backend;
    DemoWorld &m_world;
    qint64 m_checkinId = 900;
};

} // namespace

void installDemoRoutes(FakeBackend &backend, DemoWorld &world)
{
    std::make_shared<Routes>(backend, world)->install();
}

void installTileRoute(FakeBackend &backend, TileRenderer &renderer)
{
    backend.route("GET", QStringLiteral("/tiles/(\\d{1,2})/(\\d{1,8})/(\\d{1,8})\\.png"),
        [&renderer](const RecordedRequest &, const QRegularExpressionMatch &match) {
            const auto png = renderer.tile(
                match.captured(1).toInt(), match.captured(2).toLongLong(), match.captured(3).toLongLong());
            if (!png)
                return Reply::json(404, { { "error", "No such tile" } });
            Reply reply = Reply::raw(200, *png, "image/png");
            reply.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("public, max-age=86400")));
            return reply;
        });
}

} // namespace moxil::devserver
