/*
 * Registers the chat routes over the demo world, the single entry point that installs every base
 * route section, and the map tile route. ChatRoutes is created as a shared object, and each
 * handler holds it through on(), so it lives as long as the backend keeps the routes. Its handlers
 * read and change the DemoWorld's chat list in place. installDemoRoutes calls the section
 * installers in a fixed order. The tile route serves the renderer's PNGs without any sign-in.
 */
#include "demo_routes.h"

#include "demo_route_set.h"
#include "demo_world.h"
#include "tile_renderer.h"

#include "support/fake_backend.h"

#include <algorithm>
#include <memory>

namespace moxil::devserver {

namespace {

class ChatRoutes : public DemoRouteSet {
public:
    using DemoRouteSet::DemoRouteSet;

    // Pairs the chat with the actions the given user may take on it; both chat lookups answer with
    // this body.
    json chatWithActions(const DemoChat &chat, qint64 userId)
    {
        return { { "chat", m_world.chatJson(chat, userId) }, { "actions", m_world.actionsJson(chat, userId) } };
    }

    // ---- Chats ----

    void installChats()
    {
        on("GET", QStringLiteral("/chats"), [this](const RecordedRequest &, const auto &, qint64 userId) {
            json list = json::array();
            for (const DemoChat *chat : m_world.chatsOf(userId))
                list.push_back(m_world.chatJson(*chat, userId));
            return ok(list);
        });

        // One lookup serves both the numeric id path and the name path, and each passes its
        // percent-decoded capture to chatByKey.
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
                    // The score is a quarter of the user's reputation under integer division, so
                    // 250 gives 62. A user without reputation_score scores 0.
                    list.push_back({ { "user_id", member.userId }, { "username", user.value("username", json()) },
                        { "name", user.value("name", json()) }, { "avatar_emoji", user.value("avatar_emoji", json()) },
                        { "avatar_color", user.value("avatar_color", json()) },
                        { "score", user.value("reputation_score", 0) / 4 } });
                }
                // Sorts highest score first; stable_sort keeps members with equal scores in their
                // membership order.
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
                // Asking for a direct chat with yourself, or with an id that has no user JSON, is
                // answered as not found.
                if (peerId == userId || m_world.userJson(peerId).is_null())
                    return notFound("User not found");
                // One direct chat per pair of people: the existing one answers, also when a side had left it
                // (both are members again), so neither ends up with a second chat with the other.
                for (DemoChat &chat : m_world.chats()) {
                    const bool pair = (chat.ownerId == userId && chat.peerId == peerId)
                        || (chat.ownerId == peerId && chat.peerId == userId);
                    // A direct chat matches either when its owner and peer are this pair, in
                    // either order, or when both people are currently members.
                    if (!chat.isDirect() || !(pair || (chat.member(userId) && chat.member(peerId))))
                        continue;
                    // Re-adds whichever side had left, with the current time as its join time,
                    // before the existing chat is returned.
                    for (const qint64 side : { userId, peerId }) {
                        if (!chat.member(side))
                            chat.members.append(
                                DemoMember { side, QStringLiteral("member"), QDateTime::currentDateTimeUtc() });
                    }
                    return ok(m_world.chatJson(chat, userId));
                }
                DemoChat chat;
                // New ids start at 100 and go one past the largest existing id, so chats 11, 15
                // and 120 give 121.
                qint64 id = 100;
                for (const DemoChat &existing : m_world.chats())
                    id = std::max(id, existing.id + 1);
                chat.id = id;
                // The chat takes the peer's name; a user JSON without a name gives an empty chat
                // name.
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
                // Replies from the appended element, because chat was copied into the list.
                return ok(m_world.chatJson(m_world.chats().constLast(), userId));
            });

        on("DELETE", QStringLiteral("/chats/([^/]+)/leave"),
            [this](const RecordedRequest &, const auto &match, qint64 userId) {
                DemoChat *chat = m_world.chatByKey(decoded(match.captured(1)));
                if (!chat)
                    return notFound("Chat not found");
                // The owner is refused. Any other caller is removed, and a caller who was not a
                // member still gets OK.
                if (chat->ownerId == userId)
                    return badRequest("The owner cannot leave the chat");
                chat->members.removeIf([userId](const DemoMember &member) { return member.userId == userId; });
                return done();
            });

        // The settings are accepted and discarded.
        on("PUT", QStringLiteral("/chats/([^/]+)/member-settings"),
            [](const RecordedRequest &, const auto &, qint64) { return done(); });
    }
};

} // namespace

void installChatRoutes(FakeBackend &backend, DemoWorld &world)
{
    // make_shared is required because on() calls shared_from_this. The temporary pointer is
    // dropped at the end of the statement, and the handlers' copies keep ChatRoutes alive.
    std::make_shared<ChatRoutes>(backend, world)->installChats();
}

void installDemoRoutes(FakeBackend &backend, DemoWorld &world)
{
    // The header says routes registered later win, so this order decides which section answers a
    // pattern that two sections share.
    installChatRoutes(backend, world);
    installTerritoryRoutes(backend, world);
    installMessageRoutes(backend, world);
    installPointAndCheckinRoutes(backend, world);
    installWalletRoutes(backend, world);
    installLookupRoutes(backend, world);
    installSyncRoute(backend, world);
}

void installTileRoute(FakeBackend &backend, TileRenderer &renderer)
{
    // The digit limits allow at most two digits for the zoom and eight for x and y, so toInt and
    // toLongLong cannot overflow.
    backend.route("GET", QStringLiteral("/tiles/(\\d{1,2})/(\\d{1,8})/(\\d{1,8})\\.png"),
        [&renderer](const RecordedRequest &, const QRegularExpressionMatch &match) {
            const auto png = renderer.tile(
                match.captured(1).toInt(), match.captured(2).toLongLong(), match.captured(3).toLongLong());
            // A tile the renderer does not produce becomes a JSON 404 instead of an image.
            if (!png)
                return Reply::json(404, { { "error", "No such tile" } });
            Reply reply = Reply::raw(200, *png, "image/png");
            // Clients may cache a tile for a day (86400 seconds).
            reply.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("public, max-age=86400")));
            return reply;
        });
}

} // namespace moxil::devserver
