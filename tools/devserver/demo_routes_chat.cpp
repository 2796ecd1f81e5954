// The conversation's share of the dev server: a long history for the Old Town chat (replies, reactions,
// pins and system notices among thousands of messages), the message reports, blocking and joining, and a
// demo peer who writes into the chat now and then, so that live updates can be watched.

#include "demo_routes.h"

#include "demo_replies.h"
#include "demo_world.h"

#include "support/fake_backend.h"

#include <QObject>
#include <QRegularExpressionMatch>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <array>

namespace moxil::devserver {

namespace {

// Builds the Old Town chat (id 11) for the dev server and keeps it moving. seedHistory puts
// thousands of generated messages ahead of whatever the world already holds for that chat. Report,
// block and join routes are then registered behind one authentication wrapper. A timer drives a
// peer who, turn by turn, posts a line or reacts to the newest message. The history and the peer
// both write into world.messages(11), and each peer action is pushed to every current member, so a
// user who joins through the join route receives the live pushes from then on.
constexpr qint64 historyChatId = 11;

// Picked by (i * 5 + i / 24) % 24, so the order shifts by one each full round; i = 24 gives (120 +
// 1) % 24 = 1.
const std::array<const char *, 24> historyLines = {
    "Morning! Anyone up for coffee at Raekoja plats?",
    "The tram on Narva mnt is late again.",
    "Found a lost cat near the Town Hall pharmacy, grey with white paws.",
    "Who left the bike by the church gate? It's been there for a week.",
    "Street cleaning tomorrow from 7, move your cars please.",
    "Lovely concert in the courtyard tonight 🎻",
    "Does anyone know a good plumber in the old town?",
    "The bakery on Vene street has fresh kringel today 🥨",
    "Reminder: recycling bins are emptied on Thursdays.",
    "Fog over the walls this morning, looked magical.",
    "Can someone water my plants while I'm away next week?",
    "Road works on Viru street until Friday.",
    "Tere! New here, just moved to Pikk street 👋",
    "The Christmas market stalls are going up already.",
    "Power cut on Lai street for about an hour, back now.",
    "Thanks everyone for the help with the move yesterday!",
    "Quiet hours start at 22:00, the party at number 5 forgot 😅",
    "Who wants to join a clean-up walk on Saturday?",
    "Marked the new bench by the wall on the map.",
    "The library has a book swap shelf now 📚",
    "Kids' choir rehearsal in the square at 17:00.",
    "Lost a blue scarf somewhere near the Danish King's garden.",
    "Sunset from Patkuli viewpoint was unreal today 🌅",
    "Is the pharmacy on Raekoja open on Sundays?",
};

// Used in turn by the peer's step counter, n % 10.
const std::array<const char *, 10> peerLines = {
    "Just walked past the Town Hall, the square is busy today.",
    "Anyone seen the new mural on Vene street?",
    "Coffee at the usual place in ten minutes ☕",
    "The wind is strong by the walls, hold on to your hats!",
    "Heads up: the gate on Müürivahe is closed for repairs.",
    "Fresh bread at the bakery again 🥖",
    "Who is coming to the clean-up walk?",
    "Nice to see so many people out tonight 🎶",
    "Found keys on a blue ribbon by the well, ask me.",
    "Small market on the square until six.",
};

// Shared by the seeded reactions and the peer, so both draw from the same six.
const std::array<const char *, 6> reactionEmoji = { "👍", "❤️", "😂", "🔥", "😊", "🎉" };

// Wraps the payload as { type, data } and sends one push per member, the sender included.
void pushToMembers(FakeBackend &backend, const DemoChat &chat, const char *type, const json &data)
{
    for (const DemoMember &member : chat.members)
        backend.pushJsonTo(member.userId, { { "type", type }, { "data", data } });
}

// Older messages before the seeded ones: a few every hour back over the last weeks.
void seedHistory(DemoWorld &world)
{
    DemoChat *chat = world.chatById(historyChatId);
    // An empty member list would make the modulo picks below divide by zero, so nothing is seeded
    // then.
    if (!chat || chat->members.isEmpty())
        return;
    QList<DemoMessage> &messages = world.messages(historyChatId);
    // The history is placed before the first existing message's time; with no messages it counts
    // back from now.
    const QDateTime oldest = messages.isEmpty() ? QDateTime::currentDateTimeUtc() : messages.constFirst().sentAt;
    constexpr int count = 3200;
    QList<DemoMessage> history;
    history.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Member pick mixes i and i / 5 so authors don't repeat in a fixed cycle; i = 5 gives (35
        // + 1) % members.
        const DemoMember &member = chat->members.at((i * 7 + i / 5) % chat->members.size());
        QString text = QString::fromUtf8(historyLines.at((i * 5 + i / 24) % historyLines.size()));
        // Every eleventh message from i = 3 (3, 14, 25…) quotes the previous history entry, which
        // is seven minutes older, cut to 60 characters.
        const bool reply = i % 11 == 3 && !history.isEmpty();
        if (reply) {
            const DemoMessage &target = history.last();
            const json sender = world.senderJson(target.senderId);
            // Falls back to "user" when the sender has no username.
            const QString author = QString::fromStdString(sender.value("username", std::string("user")));
            text = QStringLiteral("> @") + author + QStringLiteral(": ") + target.content.left(60)
                + QStringLiteral("\n") + QStringLiteral("Agreed, thanks for the heads up!");
        }
        // addMessage supplies the id and defaults; the copy is taken before removeLast pops the
        // appended entry, because that pop leaves the reference dangling and the copy is kept for
        // the prepended block.
        DemoMessage &added = world.addMessage(historyChatId, member.userId, text, QStringLiteral("text"));
        DemoMessage message = added;
        messages.removeLast();
        // Newest of the history 20 minutes before the oldest seeded message, then every 7 minutes back.
        message.sentAt = oldest.addSecs(-60 * (20 + qint64(count - i) * 7));
        // Every ninth message from i = 4 gets 1 + i % 3 reactions, one minute after sending; i = 4
        // gets two, from members 4 and 5 (mod size).
        if (i % 9 == 4) {
            for (int r = 0; r < 1 + i % 3; ++r) {
                const DemoMember &by = chat->members.at((i + r) % chat->members.size());
                message.reactions.append(DemoReaction { by.userId,
                    QString::fromUtf8(reactionEmoji.at((i + r) % reactionEmoji.size())), message.sentAt.addSecs(60) });
            }
        }
        // Exactly two pins, at i = 2800 and i = 1700.
        if (i == count - 400 || i == count - 1500)
            message.isPinned = true;
        // i = 125, 375, 625… become check-in notices, which replace any reply text built above.
        if (i % 250 == 125) {
            message.type = QStringLiteral("system");
            message.content = QStringLiteral("%1 checked in on the territory")
                                  .arg(QString::fromStdString(
                                      world.senderJson(member.userId).value("name", std::string("Someone"))));
            message.metadata = json { { "event", "checkin" }, { "user_name", "member" } };
        }
        history.append(std::move(message));
    }
    // Prepending keeps the list oldest first, with the seeded messages after the generated
    // history.
    messages = history + messages;
}

// Another member of the Old Town chat writes a line now and then, and sometimes reacts to the newest message.
void startDemoPeer(FakeBackend &backend, DemoWorld &world, QObject *owner)
{
    // The variable overrides the tick period; unset, unparsable or non-positive values give 45
    // seconds.
    int intervalMs = qEnvironmentVariableIntValue("MOXIL_DEMO_PEER_INTERVAL_MS");
    if (intervalMs <= 0)
        intervalMs = 45 * 1000;
    // Parented to owner, and the slot uses owner as context, so ticks stop when owner is
    // destroyed; backend and world are captured by reference and must outlive it.
    auto *timer = new QTimer(owner);
    timer->setInterval(intervalMs);
    // Held in a shared_ptr so every tick of the copied lambda advances the same counter.
    auto step = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, owner, [&backend, &world, step] {
        DemoChat *chat = world.chatById(historyChatId);
        if (!chat)
            return;
        // Rebuilt each tick so members added by joins are included; the demo user never acts as
        // the peer.
        QList<const DemoMember *> peers;
        for (const DemoMember &member : chat->members) {
            if (member.userId != world.demoUserId())
                peers << &member;
        }
        if (peers.isEmpty())
            return;
        // Steps 0 and 1 post, step 2 reacts, and the cycle repeats (5, 8 and so on react).
        const int n = (*step)++;
        const DemoMember &peer = *peers.at(n % peers.size());
        if (n % 3 == 2 && !world.messages(historyChatId).isEmpty()) {
            DemoMessage &newest = world.messages(historyChatId).last();
            const QString emoji = QString::fromUtf8(reactionEmoji.at(n % reactionEmoji.size()));
            // A peer keeps at most one reaction on a message: the new emoji replaces its earlier
            // one.
            newest.reactions.removeIf([&](const DemoReaction &r) { return r.userId == peer.userId; });
            newest.reactions.append(DemoReaction { peer.userId, emoji, QDateTime::currentDateTimeUtc() });
            pushToMembers(backend, *chat, "message_reaction",
                { { "chat_id", historyChatId }, { "message_id", std::to_string(newest.id) }, { "user_id", peer.userId },
                    { "emoji", emoji.toStdString() }, { "action", "add" } });
            return;
        }
        DemoMessage &message = world.addMessage(
            historyChatId, peer.userId, QString::fromUtf8(peerLines.at(n % peerLines.size())), QStringLiteral("text"));
        pushToMembers(backend, *chat, "new_message", world.messageJson(message));
    });
    timer->start();
}

} // namespace

void installChatDemo(FakeBackend &backend, DemoWorld &world, QObject *owner)
{
    seedHistory(world);

    // Wraps a handler so it runs only for an authenticated account and receives that account's id;
    // otherwise the backend's unauthorized reply is returned.
    const auto authed = [&backend](auto handler) {
        return [&backend, handler](const RecordedRequest &request, const QRegularExpressionMatch &match) -> Reply {
            FakeBackend::Account *account = backend.authenticated(request);
            if (!account)
                return FakeBackend::unauthorized();
            return handler(request, match, account->id);
        };
    };

    backend.route("POST", QStringLiteral("/messages/(\\d+)/report"),
        authed([&world](const RecordedRequest &request, const QRegularExpressionMatch &match, qint64) {
            // The message may belong to any chat; the report is validated and acknowledged, and
            // nothing is stored.
            if (!world.messageById(match.captured(1).toLongLong()))
                return notFound("Message not found");
            if (!request.body.is_object() || !request.body.contains("reason") || !request.body["reason"].is_string())
                return Reply::json(400, { { "error", "reason is required" } });
            return done();
        }));
    backend.route("POST", QStringLiteral("/users/me/blocks/(\\d+)"),
        authed([&world](const RecordedRequest &, const QRegularExpressionMatch &match, qint64 userId) {
            const qint64 target = match.captured(1).toLongLong();
            // Blocking oneself is answered like an unknown user, with 404; a valid block is
            // acknowledged without being stored.
            if (target == userId || world.userJson(target).is_null())
                return notFound("User not found");
            return done();
        }));
    const auto join = authed(
        [&world, &backend](const RecordedRequest &, const QRegularExpressionMatch &match, qint64 userId) {
            // The chat key arrives percent-encoded in the path and is decoded before lookup.
            DemoChat *chat = world.chatByKey(QUrl::fromPercentEncoding(match.captured(1).toUtf8()));
            if (!chat)
                return notFound("Chat not found");
            // Joining twice is harmless: the member is added only once, with role "member".
            if (!chat->member(userId))
                chat->members.append(DemoMember { userId, QStringLiteral("member"), QDateTime::currentDateTimeUtc() });
            Q_UNUSED(backend);
            return ok(world.chatJson(*chat, userId));
        });
    // The same handler serves both join paths.
    backend.route("POST", QStringLiteral("/chats/([^/]+)/join"), join);
    backend.route("POST", QStringLiteral("/routing/chat/([^/]+)/join"), join);

    // Started last, after the history is in place, so the peer's first reaction lands on the real
    // newest message.
    startDemoPeer(backend, world, owner);
}

} // namespace moxil::devserver
