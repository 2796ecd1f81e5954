// The cache's operations and the pushes that follow them.

#include "cache_fixture.h"

#include "core/utils/errors.h"
#include "data/local/database_error.h"
#include "support/wait.h"

#include <QDateTime>
#include <QThread>

#include <nlohmann/json.hpp>

using namespace moxil;
using namespace moxil::testing;

namespace {

// Pushes reach listeners queued, from the event loop: this delivers the ones already queued, so a test sees
// every push of the writes it awaited before it looks.
void deliverQueuedPushes()
{
    // A null receiver covers every object on this thread, and the MetaCall type limits delivery to
    // queued slot calls. Other posted events stay pending, so the helper delivers pushes without
    // running the rest of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// Wall-clock milliseconds since the epoch, the same unit the tests pass to sampleMessage,
// sampleChat and millis, so "now minus three days" is plain arithmetic.
std::int64_t nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Keeps the list's order, so comparing two results checks the ordering as well as the members.
QStringList ids(const QList<Message> &messages)
{
    QStringList result;
    for (const Message &m : messages)
        result << m.id;
    return result;
}

// Like ids, this keeps the list's order, so chat-list assertions check both which chats appear and
// in what order.
QList<std::int64_t> chatIds(const QList<Chat> &chats)
{
    QList<std::int64_t> result;
    for (const Chat &c : chats)
        result << c.id;
    return result;
}

} // namespace

// Sixty messages in chat "1" get times 1000 to 1059. getMessages returns only the 50 newest of
// them, newest first. That runs from m59 (1059) down to m10 (1010), because 59 - 49 = 10.
TEST_F(CacheTest, GetMessagesGivesTheNewest50NewestFirst)
{
    LocalDatabase &cache = open();
    QList<Message> messages;
    for (int i = 0; i < 60; ++i)
        messages << sampleMessage(QStringLiteral("m%1").arg(i), QStringLiteral("1"), 1000 + i);
    // This message is newer than all of chat 1's messages but belongs to chat "2". It must not
    // appear; if chats were mixed, "other" would come first.
    messages << sampleMessage(QStringLiteral("other"), QStringLiteral("2"), 5000);
    awaitTask(cache.insertMessages(messages));
    const QList<Message> newest = awaitTask(cache.getMessages(QStringLiteral("1")));
    ASSERT_EQ(newest.size(), 50);
    EXPECT_EQ(newest.first().id, QStringLiteral("m59"));
    EXPECT_EQ(newest.last().id, QStringLiteral("m10"));
}

TEST_F(CacheTest, InsertMessagesPushesEachFollowedChatOnceInOrderOfAppearance)
{
    LocalDatabase &cache = open();
    std::vector<std::pair<QString, QStringList>> pushes;
    for (const char *chat : {"1", "2", "3"}) {
        // Each followed chat gets its own channel, and the lambda records which chat pushed and
        // the ids it carried.
        MessagesChannel *channel = cache.messagesStream(QString::fromLatin1(chat));
        // The channel is the connection's context, so the connection lives exactly as long as the
        // channel does.
        QObject::connect(channel, &MessagesChannel::pushed, channel,
                         [&pushes, channel](const QList<Message> &list) { pushes.emplace_back(channel->chatId(), ids(list)); });
    }
    // messagesStream hands back the same channel for the same chat id. Connecting through a second
    // call therefore reaches the one channel rather than a new, silent one.
    EXPECT_EQ(cache.messagesStream(QStringLiteral("1")), cache.messagesStream(QStringLiteral("1")));

    // Chat 9 has no follower, chat 3 gets no message.
    awaitTask(cache.insertMessages({sampleMessage(QStringLiteral("a"), QStringLiteral("2"), 10),
                                         sampleMessage(QStringLiteral("b"), QStringLiteral("9"), 11),
                                         sampleMessage(QStringLiteral("c"), QStringLiteral("1"), 12),
                                         sampleMessage(QStringLiteral("d"), QStringLiteral("2"), 13)}));
    deliverQueuedPushes();
    // Exactly two pushes arrive: chat 9 has no follower and chat 3 got nothing. Chat 2 comes first
    // because its message "a" is the first in the batch. Chat 2's push lists d (13) before a (10),
    // newest first.
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[0], (std::pair<QString, QStringList>{QStringLiteral("2"), {QStringLiteral("d"), QStringLiteral("a")}}));
    EXPECT_EQ(pushes[1], (std::pair<QString, QStringList>{QStringLiteral("1"), {QStringLiteral("c")}}));

    pushes.clear();
    // An empty batch touches no chat, so no push follows.
    awaitTask(cache.insertMessages({}));
    deliverQueuedPushes();
    EXPECT_TRUE(pushes.empty());
}

TEST_F(CacheTest, InsertReplaceAndDeleteMessagesPushTheirChat)
{
    LocalDatabase &cache = open();
    std::vector<QStringList> pushes;
    // The channel is itself a QObject, so it can serve as the context that ends the connection.
    QObject *context = cache.messagesStream(QStringLiteral("1"));
    QObject::connect(cache.messagesStream(QStringLiteral("1")), &MessagesChannel::pushed, context,
                     [&](const QList<Message> &list) { pushes.push_back(ids(list)); });

    Message pending = sampleMessage(QStringLiteral("local-1"), QStringLiteral("1"), 100);
    pending.status = MessageStatus::sending;
    awaitTask(cache.insertMessage(pending));
    // The same id again replaces the row whole.
    pending.content = QStringLiteral("edited");
    // The second insert has the same id, so the row count stays at one and the content is the
    // edited one.
    awaitTask(cache.insertMessage(pending));
    ASSERT_EQ(awaitTask(cache.getMessages(QStringLiteral("1"))).size(), 1);
    EXPECT_EQ(awaitTask(cache.getMessages(QStringLiteral("1")))[0].content, QStringLiteral("edited"));

    Message sent = pending;
    sent.id = QStringLiteral("501");
    sent.status = MessageStatus::sent;
    // replaceMessage swaps the local id for the server's id in the same row. The chat then holds
    // only the sent message, not both.
    awaitTask(cache.replaceMessage(QStringLiteral("local-1"), sent));
    EXPECT_EQ(awaitTask(cache.getMessages(QStringLiteral("1"))), QList<Message>{sent});

    sent.isPinned = true;
    // Replacing a row with a message of the same id updates it in place.
    awaitTask(cache.replaceMessage(QStringLiteral("501"), sent));
    EXPECT_EQ(awaitTask(cache.getMessages(QStringLiteral("1"))), QList<Message>{sent});

    // An unknown id belongs to no chat, so this delete pushes nothing. That is why the expected
    // list has five pushes for six writes.
    awaitTask(cache.deleteMessage(QStringLiteral("no-such-id")));
    awaitTask(cache.deleteMessage(QStringLiteral("501")));
    deliverQueuedPushes();
    // Each push carries the chat's whole list after the write: the second insert still shows one
    // "local-1", and the final delete shows an empty chat.
    EXPECT_EQ(pushes, (std::vector<QStringList>{{QStringLiteral("local-1")},
                                                {QStringLiteral("local-1")},
                                                {QStringLiteral("501")},
                                                {QStringLiteral("501")},
                                                {}}));

    pushes.clear();
    // Flushes anything still queued right after the clear, so only the pushes of the writes below
    // are counted.
    deliverQueuedPushes();
    awaitTask(cache.insertMessage(sampleMessage(QStringLiteral("x"), QStringLiteral("1"), 1)));
    awaitTask(cache.insertMessage(sampleMessage(QStringLiteral("y"), QStringLiteral("2"), 1)));
    // Chat "2" is not followed, so its insert pushes nothing. Deleting chat "1"'s messages pushes
    // its now-empty list and leaves chat 2's message alone.
    awaitTask(cache.deleteMessagesByChatId(QStringLiteral("1")));
    deliverQueuedPushes();
    EXPECT_EQ(pushes, (std::vector<QStringList>{{QStringLiteral("x")}, {}}));
    EXPECT_EQ(awaitTask(cache.getMessages(QStringLiteral("2"))).size(), 1);
}

TEST_F(CacheTest, CleanupRemovesExpiredOldAndEmptyMessages)
{
    LocalDatabase &cache = open();
    const std::int64_t now = nowMs();
    // 24 × 60 × 60 × 1000 = 86400000 milliseconds.
    const std::int64_t day = 86400000;
    struct Case {
        const char *id;
        std::int64_t sentAgo;
        std::optional<std::int64_t> expiresIn;
        bool pinned;
        const char *content;
        bool kept;
    };
    // Being pinned keeps a week-old message, but three days unpinned is removed. A future expiry
    // keeps a three-day-old message. A past expiry removes even a pinned one. Empty content is
    // removed even when only a minute old.
    const std::vector<Case> cases = {
        {"pinned-last-week", 7 * day, std::nullopt, true, "x", true},
        {"unpinned-3-days", 3 * day, std::nullopt, false, "x", false},
        {"expires-tomorrow", 3 * day, day, false, "x", true},
        {"expired", 60000, -1000, true, "x", false},
        {"empty-minute-ago", 60000, std::nullopt, false, "", false},
        {"fresh", 60000, std::nullopt, false, "x", true},
    };
    QList<Message> messages;
    for (const Case &c : cases) {
        Message m = sampleMessage(QString::fromLatin1(c.id), QStringLiteral("1"), now - c.sentAgo);
        m.isPinned = c.pinned;
        m.content = QString::fromLatin1(c.content);
        // Only cases with an expiry get one. The negative offset puts "expired" one second in the
        // past.
        if (c.expiresIn)
            m.expiresAt = millis(now + *c.expiresIn);
        messages << m;
    }
    awaitTask(cache.insertMessages(messages));
    awaitTask(cache.cleanupExpiredMessages());
    const QStringList left = ids(awaitTask(cache.getMessages(QStringLiteral("1"))));
    // Streaming the id names the failing case in the test output.
    for (const Case &c : cases)
        EXPECT_EQ(left.contains(QString::fromLatin1(c.id)), c.kept) << c.id;
}

TEST_F(CacheTest, ChatsOrderByLatestOfDraftMessageAndUpdate)
{
    LocalDatabase &cache = open();
    const std::int64_t now = nowMs();
    // Updates 10, 20 and 30 minutes ago give the order 1, 2, 3, newest first.
    awaitTask(cache.upsertChats({sampleChat(1, now - 10 * 60000), sampleChat(2, now - 20 * 60000),
                                      sampleChat(3, now - 30 * 60000)}));
    EXPECT_EQ(chatIds(awaitTask(cache.getChats())), (QList<std::int64_t>{1, 2, 3}));

    // Chat 2 gets a message five minutes ago, chat 3 a fresh draft: the draft wins.
    awaitTask(cache.updateChatLastMessage(QStringLiteral("2"), QStringLiteral("hi"), millis(now - 5 * 60000), 1));
    // Both writes stamp the current millisecond; let the clock move so the draft is strictly the latest.
    QThread::msleep(3);
    // The draft takes the current time, later than chat 2's message five minutes ago and chat 1's
    // update ten minutes ago, so chat 3 moves to the top.
    awaitTask(cache.saveDraft(QStringLiteral("3"), QStringLiteral("unsent")));
    const QList<Chat> chats = awaitTask(cache.getChats());
    ASSERT_EQ(chatIds(chats), (QList<std::int64_t>{3, 2, 1}));
    EXPECT_EQ(chats[0].draftText, QStringLiteral("unsent"));
    EXPECT_TRUE(chats[0].draftUpdatedAt.has_value());
    EXPECT_TRUE(chats[0].hasDraft());
    EXPECT_FALSE(chats[1].draftText.has_value());
    EXPECT_EQ(awaitTask(cache.getDraft(QStringLiteral("3"))), QStringLiteral("unsent"));
    // getChats attaches the draft text, but getChatById does not. getDraft is the way to read a
    // draft for a single chat.
    EXPECT_FALSE(awaitTask(cache.getChatById(3))->draftText.has_value());

    // A blank draft is not attached, though its time still counts for the order.
    QThread::msleep(3);
    // A draft of only whitespace still stamps its time, so chat 1 leads. Its draftText is left
    // empty.
    awaitTask(cache.saveDraft(QStringLiteral("1"), QStringLiteral("   \n")));
    const QList<Chat> again = awaitTask(cache.getChats());
    ASSERT_EQ(again[0].id, 1);
    EXPECT_FALSE(again[0].draftText.has_value());

    awaitTask(cache.deleteDraft(QStringLiteral("1")));
    awaitTask(cache.deleteDraft(QStringLiteral("3")));
    EXPECT_FALSE(awaitTask(cache.getDraft(QStringLiteral("3"))).has_value());
    // With the drafts gone, the order falls back to the other times: chat 2 at −5 min, chat 1 at
    // −10 min, chat 3 at −30 min.
    EXPECT_EQ(chatIds(awaitTask(cache.getChats())), (QList<std::int64_t>{2, 1, 3}));
}

TEST_F(CacheTest, ChatWritesPushTheListAndUpsertChatItsOwnStream)
{
    LocalDatabase &cache = open();
    std::vector<QList<std::int64_t>> lists;
    std::vector<Chat> infos;
    QObject context;
    // chatsStream is a signal on the cache itself and carries the full chat list.
    QObject::connect(&cache, &LocalDatabase::chatsStream, &context,
                     [&](const QList<Chat> &chats) { lists.push_back(chatIds(chats)); });
    QObject::connect(cache.chatInfoStream(QStringLiteral("5")), &ChatInfoChannel::pushed, &context,
                     [&](const Chat &chat) { infos.push_back(chat); });

    // Even an empty batch pushes the chat list, which is the leading empty entry below.
    awaitTask(cache.upsertChats({}));
    Chat direct = sampleChat(5, 1000);
    direct.type = Chat::directType;
    direct.peer = ChatPeer{99, QStringLiteral("bob"), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                           std::nullopt, 0};
    awaitTask(cache.upsertChat(direct));
    awaitTask(cache.upsertChats({sampleChat(5, 2000), sampleChat(6, 500)}));
    // Neither this nor the update of unknown chat 77 changes a row, yet each still pushes the
    // list, giving the two repeated {5, 6} entries.
    awaitTask(cache.clearUnreadCount(QStringLiteral("not-a-number")));
    awaitTask(cache.updateChatLastMessage(QStringLiteral("77"), QStringLiteral("x"), millis(1), 1));
    awaitTask(cache.deleteChat(5));
    deliverQueuedPushes();

    // Six writes give six pushes. Chat 5 (2000) sorts before chat 6 (500), and deleting chat 5
    // leaves {6}.
    EXPECT_EQ(lists, (std::vector<QList<std::int64_t>>{{}, {5}, {5, 6}, {5, 6}, {5, 6}, {6}}));
    // The very value given to upsertChat, peer included; nothing from upsertChats.
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0], direct);
    EXPECT_TRUE(infos[0].peer.has_value());
}

TEST_F(CacheTest, UnreadCountFollowsTextChatIds)
{
    LocalDatabase &cache = open();
    Chat chat = sampleChat(42, 1000);
    chat.unreadCount = 1;
    awaitTask(cache.upsertChat(chat));
    // The unread step defaults to one and the next call adds zero: 1 + 1 + 0 = 2.
    awaitTask(cache.updateChatLastMessage(QStringLiteral("42"), QStringLiteral("one"), millis(2000)));
    awaitTask(cache.updateChatLastMessage(QStringLiteral("42"), QStringLiteral("two"), millis(3000), 0));
    auto read = awaitTask(cache.getChatById(42));
    EXPECT_EQ(read->unreadCount, 2);
    EXPECT_EQ(read->lastMessage, QStringLiteral("two"));
    RawDb raw(filePath());
    // The column holds the time of the latest call, 3000 ms, read straight from the file.
    EXPECT_EQ(raw.value("SELECT last_message_at FROM chats WHERE id = 42"), "3000");
    awaitTask(cache.clearUnreadCount(QStringLiteral("42")));
    EXPECT_EQ(awaitTask(cache.getChatById(42))->unreadCount, 0);
}

// The list shows and orders a chat by the newest message that arrived live, and the backend sending the chat
// again (a synchronisation after a restart, a refreshed chat) takes back neither that message nor a read count:
// only a chat newer than anything the cache saw brings its own preview and count.
TEST_F(CacheTest, ChatsFollowLiveMessagesAndKeepTheReadCountWhenSentAgain)
{
    LocalDatabase &cache = open();
    // A fixed base keeps the clock-like times (10:00, 10:05, 10:12) independent of when the test
    // runs.
    const std::int64_t base = 1700000000000;
    Chat harbour = sampleChat(1, base); // 10:00
    harbour.lastMessage = QStringLiteral("morning");
    harbour.unreadCount = 4;
    const Chat market = sampleChat(2, base + 5 * 60000); // 10:05
    awaitTask(cache.upsertChats({ harbour, market }));
    // The live message at 10:12 is newer than both chats. Chat 1 moves to the top with activity
    // 10:12 and unread 4 + 1 = 5.
    awaitTask(cache.updateChatLastMessage(QStringLiteral("1"), QStringLiteral("live"), millis(base + 12 * 60000), 1));

    const auto look = [&](std::int64_t id) {
        const QList<Chat> chats = awaitTask(cache.getChats());
        for (const Chat &chat : chats) {
            if (chat.id == id)
                return std::make_pair(chatIds(chats), chat);
        }
        // Records a non-fatal failure and returns a default chat, so the remaining checks still
        // run and report.
        ADD_FAILURE() << "chat " << id << " is not cached";
        return std::make_pair(chatIds(chats), Chat());
    };
    auto [order, shown] = look(1);
    EXPECT_EQ(order, (QList<std::int64_t> { 1, 2 }));
    EXPECT_EQ(shown.lastActivityAt().toMillis(), base + 12 * 60000);
    EXPECT_EQ(shown.unreadCount, 5);

    // Read, then the backend's copy again (its own time and its count, which never learns of reads).
    awaitTask(cache.clearUnreadCount(QStringLiteral("1")));
    // The backend's copies are older than the 10:12 message, so chat 1 keeps "live", keeps 10:12
    // and still leads chat 2 (10:05). The cleared count stays 0 instead of the backend's 4.
    awaitTask(cache.upsertChats({ harbour, market }));
    std::tie(order, shown) = look(1);
    EXPECT_EQ(order, (QList<std::int64_t> { 1, 2 }));
    EXPECT_EQ(shown.lastActivityAt().toMillis(), base + 12 * 60000);
    EXPECT_EQ(shown.lastMessage, QStringLiteral("live"));
    EXPECT_EQ(shown.unreadCount, 0);
    awaitTask(cache.upsertChat(harbour)); // one chat at a time alike
    EXPECT_EQ(look(1).second.unreadCount, 0);

    // A chat the backend changed after that message brings its own preview, time and count.
    Chat newer = sampleChat(1, base + 20 * 60000);
    newer.lastMessage = QStringLiteral("while away");
    newer.unreadCount = 2;
    // At 10:20 this copy is newer than the 10:12 message, so its own preview, time and count of 2
    // replace the cached ones.
    awaitTask(cache.upsertChat(newer));
    std::tie(order, shown) = look(1);
    EXPECT_EQ(shown.lastActivityAt().toMillis(), base + 20 * 60000);
    EXPECT_EQ(shown.lastMessage, QStringLiteral("while away"));
    EXPECT_EQ(shown.unreadCount, 2);
    EXPECT_EQ(shown, newer) << "nothing newer than the chat itself is left over";
}

TEST_F(CacheTest, ReactionsOfAStoredMessageChangeInPlace)
{
    LocalDatabase &cache = open();
    Message stored = sampleMessage(QStringLiteral("m1"), QStringLiteral("4"), 1000);
    stored.content = QStringLiteral("hello");
    awaitTask(cache.insertMessage(stored));
    const QList<MessageReaction> reactions = { MessageReaction { QStringLiteral("m1"), QStringLiteral("12"),
        QStringLiteral("👍"), millis(1700000000500) } };
    awaitTask(cache.updateMessageReactions(QStringLiteral("m1"), reactions));
    // Reactions for a message that is not stored do not create a row.
    awaitTask(cache.updateMessageReactions(QStringLiteral("not-stored"), reactions));

    const QList<Message> read = awaitTask(cache.getMessages(QStringLiteral("4")));
    ASSERT_EQ(ids(read), QStringList { "m1" }) << "a message that is not stored stays so";
    Message expected = stored;
    expected.reactions = reactions;
    // Only the reactions change; every other field read back equals the stored message.
    EXPECT_EQ(read.first(), expected);
}

TEST_F(CacheTest, DeleteChatLeavesItsMessagesAndDraft)
{
    LocalDatabase &cache = open();
    awaitTask(cache.upsertChat(sampleChat(4, 1000)));
    awaitTask(cache.insertMessage(sampleMessage(QStringLiteral("m"), QStringLiteral("4"), 1)));
    awaitTask(cache.saveDraft(QStringLiteral("4"), QStringLiteral("draft")));
    // Deleting a chat removes only its row. Its messages and its draft stay readable under the
    // same id.
    awaitTask(cache.deleteChat(4));
    EXPECT_FALSE(awaitTask(cache.getChatById(4)).has_value());
    EXPECT_EQ(awaitTask(cache.getMessages(QStringLiteral("4"))).size(), 1);
    EXPECT_EQ(awaitTask(cache.getDraft(QStringLiteral("4"))), QStringLiteral("draft"));
}

TEST_F(CacheTest, PushesReachListenersAfterTheWritingCallHasReturned)
{
    LocalDatabase &cache = open();
    // Each write records, as its caller would see it, that its call is over.
    bool balanceWritten = false;
    bool messageWritten = false;
    std::vector<bool> balanceHeardAfterReturn;
    std::vector<bool> messagesHeardAfterReturn;
    QObject context;
    QObject::connect(&cache, &LocalDatabase::balanceStream, &context,
                     [&](std::int64_t) { balanceHeardAfterReturn.push_back(balanceWritten); });
    QObject::connect(cache.messagesStream(QStringLiteral("1")), &MessagesChannel::pushed, &context,
                     [&](const QList<Message> &) { messagesHeardAfterReturn.push_back(messageWritten); });

    auto writeBalance = [&]() -> QCoro::Task<void> {
        co_await cache.updateBalance(42);
        balanceWritten = true;
    };
    auto writeMessage = [&]() -> QCoro::Task<void> {
        co_await cache.insertMessage(sampleMessage(QStringLiteral("m1"), QStringLiteral("1"), 1));
        messageWritten = true;
    };
    awaitTask(writeBalance());
    awaitTask(writeMessage());
    // Pushes are delivered by the event loop some time after the write, so the test waits for both
    // of them instead of flushing once.
    ASSERT_TRUE(moxil::test::eventually(
        [&] { return balanceHeardAfterReturn.size() == 1 && messagesHeardAfterReturn.size() == 1; }));
    EXPECT_TRUE(balanceHeardAfterReturn[0]) << "the balance listener ran inside updateBalance";
    EXPECT_TRUE(messagesHeardAfterReturn[0]) << "the messages listener ran inside insertMessage";
}

TEST_F(CacheTest, APushStillQueuedAtASignOutIsDropped)
{
    LocalDatabase &cache = open();
    std::vector<std::int64_t> balances;
    QObject context;
    QObject::connect(&cache, &LocalDatabase::balanceStream, &context,
                     [&](std::int64_t b) { balances.push_back(b); });
    // The sign-out starts before the event loop could deliver the write's push.
    auto writeThenSignOut = [&]() -> QCoro::Task<void> {
        co_await cache.updateBalance(13);
        // clearAll starts before the loop has delivered the balance push of 13.
        co_await cache.clearAll();
    };
    awaitTask(writeThenSignOut());
    ASSERT_TRUE(moxil::test::eventually([&] { return !balances.empty(); }));
    deliverQueuedPushes();
    // The queued 13 is dropped, and only clearAll's reset to 0 reaches the listener. The flush
    // above ensures a late 13 would still have shown up.
    EXPECT_EQ(balances, std::vector<std::int64_t>{0});
}

TEST_F(CacheTest, BalanceIsStoredAndPushedAsGiven)
{
    LocalDatabase &cache = open();
    std::vector<std::int64_t> pushed;
    QObject context;
    QObject::connect(&cache, &LocalDatabase::balanceStream, &context, [&](std::int64_t b) { pushed.push_back(b); });
    EXPECT_EQ(awaitTask(cache.getBalance()), 0);
    awaitTask(cache.updateBalance(15));
    // 9000000000 exceeds the 32-bit maximum of 2147483647, so this checks that the balance is
    // stored and pushed as 64 bits.
    awaitTask(cache.updateBalance(9000000000));
    EXPECT_EQ(awaitTask(cache.getBalance()), 9000000000);
    deliverQueuedPushes();
    EXPECT_EQ(pushed, (std::vector<std::int64_t>{15, 9000000000}));
    RawDb raw(filePath());
    // One row with id 1 after two updates shows that the balance overwrites a single row rather
    // than appending.
    EXPECT_EQ(raw.value("SELECT count(*) || ' ' || min(id) FROM wallet"), "1 1");
}

TEST_F(CacheTest, PointWritesPushTheFavourites)
{
    LocalDatabase &cache = open();
    std::vector<QList<std::int64_t>> pushed;
    QObject context;
    QObject::connect(&cache, &LocalDatabase::favoritesStream, &context, [&](const QList<Point> &points) {
        QList<std::int64_t> list;
        for (const Point &p : points)
            list << p.id;
        pushed.push_back(list);
    });
    // Unlike upsertChats, an empty point batch pushes nothing.
    awaitTask(cache.upsertPoints({}));
    deliverQueuedPushes();
    EXPECT_TRUE(pushed.empty());
    awaitTask(cache.upsertPoints({samplePoint(1, 1000, true), samplePoint(2, 3000, true), samplePoint(3, 2000, false)}));
    awaitTask(cache.updatePointFavorite(3, true, 8));
    awaitTask(cache.updatePointFavorite(404, true, 1));
    awaitTask(cache.deletePointById(2));
    awaitTask(cache.deletePointById(404));
    awaitTask(cache.upsertPoint(samplePoint(1, 1000, false)));
    deliverQueuedPushes();
    // Favourites are listed larger second samplePoint argument first: 2 (3000), 3 (2000), 1
    // (1000). Favouriting unknown point 404 and deleting it each still push the unchanged list.
    // Re-upserting point 1 as not favourite leaves {3}.
    EXPECT_EQ(pushed, (std::vector<QList<std::int64_t>>{{2, 1}, {2, 3, 1}, {2, 3, 1}, {3, 1}, {3, 1}, {3}}));

    const QList<Point> favourites = awaitTask(cache.getFavoritePoints());
    ASSERT_EQ(favourites.size(), 1);
    EXPECT_TRUE(favourites[0].isFavorited);
    // The count passed to updatePointFavorite, 8, is what the favourite carries.
    EXPECT_EQ(favourites[0].favoritesCount, 8);
    RawDb raw(filePath());
    // The favourite flag lives in its own column and is not written into the point's stored JSON.
    EXPECT_FALSE(nlohmann::json::parse(raw.value("SELECT data_json FROM points WHERE id = 3")).contains("is_favorited"));
}

TEST_F(CacheTest, MapBoundsKeyWritesTwoDecimalsHalvesAwayFromZero)
{
    // Each coordinate is rounded to two decimals: 55.7512 → 55.75, 37.6184 → 37.62, 55.7601 →
    // 55.76, 37.6299 → 37.63. The four are joined with underscores.
    EXPECT_EQ(LocalDatabase::mapBoundsKey(55.7512, 37.6184, 55.7601, 37.6299), QStringLiteral("55.75_37.62_55.76_37.63"));
    // 37.625 and 0.125 are exact binary fractions (5/8 and 1/8), so a true half rounds away from
    // zero to 37.63, −37.63 and 0.13. −0.001 keeps its sign as "-0.00".
    EXPECT_EQ(LocalDatabase::mapBoundsKey(37.625, -37.625, -0.001, 0.125), QStringLiteral("37.63_-37.63_-0.00_0.13"));
    // 1.005 is stored just below the half and 55.755 just above: the exact value decides.
    EXPECT_EQ(LocalDatabase::mapBoundsKey(1.005, 55.755, 0, -179.999), QStringLiteral("1.00_55.76_0.00_-180.00"));
    // A carry can add a digit (99.995 → 100.00, 9.999 → 10.00). Negative zero prints as "0.00",
    // unlike −0.001 above.
    EXPECT_EQ(LocalDatabase::mapBoundsKey(99.995, -0.0, 9.999, 1e-9), QStringLiteral("100.00_0.00_10.00_0.00"));
}

TEST_F(CacheTest, MapAreasAreCachedByKey)
{
    LocalDatabase &cache = open();
    // An unknown key gives no value rather than an empty area.
    EXPECT_FALSE(awaitTask(cache.getMapCache(QStringLiteral("1.00_2.00_3.00_4.00"))).has_value());
    const std::int64_t before = nowMs();
    const Chat chat = sampleChat(1, 1000);
    const Point point = samplePoint(2, 2000, false);
    awaitTask(cache.setMapCache(QStringLiteral("1.00_2.00_3.00_4.00"), {chat}, {point}));
    const auto area = awaitTask(cache.getMapCache(QStringLiteral("1.00_2.00_3.00_4.00")));
    ASSERT_TRUE(area.has_value());
    EXPECT_EQ((*area)["chats"], nlohmann::json::array({chat.toJson()}));
    EXPECT_EQ((*area)["points"], nlohmann::json::array({point.toJson()}));
    // fetched_at is stamped during setMapCache, so it lies between the clock readings taken before
    // and after.
    EXPECT_GE((*area)["fetched_at"].get<std::int64_t>(), before);
    EXPECT_LE((*area)["fetched_at"].get<std::int64_t>(), nowMs());

    RawDb raw(filePath());
    raw.exec("UPDATE map_geo_cache SET points_json = 'not json'");
    // An unreadable stored column makes the read throw FormatError rather than return a partial
    // area.
    EXPECT_THROW(awaitTask(cache.getMapCache(QStringLiteral("1.00_2.00_3.00_4.00"))), FormatError);
}

TEST_F(CacheTest, SyncCursorIsReadUnderItsKeyOnly)
{
    LocalDatabase &cache = open();
    EXPECT_FALSE(awaitTask(cache.getSyncMeta()).has_value());
    awaitTask(cache.setSyncMeta(QStringLiteral("reaction_tick_5"), QStringLiteral("2024-05-01T10:00:00")));
    // A value under any other key is not the sync cursor, so the read still finds nothing.
    EXPECT_FALSE(awaitTask(cache.getSyncMeta()).has_value());
    awaitTask(cache.setSyncMeta(QStringLiteral("last_sync_at"), QStringLiteral("2024-05-01T10:00:00.123456Z")));
    // The cursor comes back exactly as stored, including fractional seconds and the zone suffix.
    EXPECT_EQ(awaitTask(cache.getSyncMeta()), QStringLiteral("2024-05-01T10:00:00.123456Z"));
}

TEST_F(CacheTest, ClearAllEmptiesEverythingAndEndsTheSession)
{
    LocalDatabase &cache = open();
    awaitTask(cache.upsertChat(sampleChat(1, 1000)));
    awaitTask(cache.insertMessage(sampleMessage(QStringLiteral("m"), QStringLiteral("1"), 1)));
    awaitTask(cache.upsertPoint(samplePoint(1, 1000, true)));
    awaitTask(cache.updateBalance(5));
    awaitTask(cache.saveDraft(QStringLiteral("1"), QStringLiteral("d")));
    awaitTask(cache.setSyncMeta(QStringLiteral("last_sync_at"), QStringLiteral("x")));
    awaitTask(cache.setMapCache(QStringLiteral("k"), {}, {}));
    // Delivers the setup writes' pushes before listening, so the counters below see only what
    // follows.
    deliverQueuedPushes();

    std::vector<QList<Chat>> chats;
    std::vector<std::int64_t> balances;
    std::vector<QList<Point>> favourites;
    int messagePushes = 0;
    QObject context;
    QObject::connect(&cache, &LocalDatabase::chatsStream, &context, [&](const QList<Chat> &c) { chats.push_back(c); });
    QObject::connect(&cache, &LocalDatabase::balanceStream, &context, [&](std::int64_t b) { balances.push_back(b); });
    QObject::connect(&cache, &LocalDatabase::favoritesStream, &context,
                     [&](const QList<Point> &p) { favourites.push_back(p); });
    QObject::connect(cache.messagesStream(QStringLiteral("1")), &MessagesChannel::pushed, &context,
                     [&](const QList<Message> &) { ++messagePushes; });

    // A socket handler that started before the sign-out and writes after it.
    const LocalDatabase::Session oldSession = cache.sessionGeneration();
    awaitTask(cache.clearAll());
    EXPECT_NE(cache.sessionGeneration(), *oldSession);
    // All three writes carry the old session. None of them writes a row or pushes, which the
    // checks after the flush confirm.
    awaitTask(cache.insertMessage(sampleMessage(QStringLiteral("late"), QStringLiteral("1"), 2), oldSession));
    awaitTask(cache.upsertChat(sampleChat(2, 1000), oldSession));
    awaitTask(cache.updateBalance(99, oldSession));
    deliverQueuedPushes();

    // clearAll itself pushes one empty chat list, a balance of 0 and one empty favourites list,
    // but no message list.
    EXPECT_EQ(chats.size(), 1u);
    EXPECT_TRUE(chats[0].isEmpty());
    EXPECT_EQ(balances, std::vector<std::int64_t>{0});
    ASSERT_EQ(favourites.size(), 1u);
    EXPECT_TRUE(favourites[0].isEmpty());
    EXPECT_EQ(messagePushes, 0);

    RawDb raw(filePath());
    for (const char *table : {"chats", "messages", "points", "wallet", "sync_meta", "map_geo_cache", "drafts"})
        EXPECT_EQ(raw.value(std::string("SELECT count(*) FROM ") + table), "0") << table;
    // The rows are gone, but the schema version stays as it was.
    EXPECT_EQ(raw.value("PRAGMA user_version"), "5");

    // The new session writes as usual.
    awaitTask(cache.insertMessage(sampleMessage(QStringLiteral("new"), QStringLiteral("1"), 3),
                                       cache.sessionGeneration()));
    // Without a session argument the write proceeds in the current session.
    awaitTask(cache.updateBalance(7));
    EXPECT_EQ(ids(awaitTask(cache.getMessages(QStringLiteral("1")))), QStringList{QStringLiteral("new")});
    deliverQueuedPushes();
    EXPECT_EQ(messagePushes, 1);
    EXPECT_EQ(balances, (std::vector<std::int64_t>{0, 7}));
}

TEST_F(CacheTest, ReadOnlyQueryRunsSearchesAndRefusesWrites)
{
    LocalDatabase &cache = open();
    awaitTask(cache.upsertChat(sampleChat(1, 1000)));
    awaitTask(cache.insertMessage(sampleMessage(QStringLiteral("m"), QStringLiteral("1"), 1234)));
    // Messages keep the chat id as text, so the join casts the chat's number to text. The bound
    // parameter fills the "?" placeholder.
    const auto rows = awaitTask(cache.readOnlyQuery(
        QStringLiteral("SELECT m.id, m.chat_id, m.content, m.sent_at, c.name FROM messages m "
                       "JOIN chats c ON CAST(c.id AS TEXT) = m.chat_id WHERE m.content LIKE ?"),
        {QStringLiteral("%hello%")}));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("id")).toString(), QStringLiteral("m"));
    // Rows are read by column name, with values keeping their stored type.
    EXPECT_EQ(rows[0].value(QStringLiteral("sent_at")).toLongLong(), 1234);
    EXPECT_EQ(rows[0].value(QStringLiteral("name")).toString(), QStringLiteral("Chat 1"));

    EXPECT_THROW(awaitTask(cache.readOnlyQuery(QStringLiteral("DELETE FROM messages"))), DatabaseError);
    // A write hidden after a harmless first statement is refused as well. The next check confirms
    // the message survived both attempts.
    EXPECT_THROW(awaitTask(cache.readOnlyQuery(QStringLiteral("SELECT 1; DELETE FROM messages"))), DatabaseError);
    EXPECT_EQ(awaitTask(cache.getMessages(QStringLiteral("1"))).size(), 1);
}
