// How messages, chats and points survive the trip through their rows, and how damaged rows read.

#include "cache_fixture.h"

#include "core/utils/errors.h"

#include <nlohmann/json.hpp>

using namespace moxil;
using namespace moxil::testing;

namespace {

Message fullMessage()
{
    // Every optional field gets a value, so comparing the message read back checks each column and
    // JSON field.
    Message m = sampleMessage(QStringLiteral("m1"), QStringLiteral("5"), 1700000000123);
    m.type = MessageType::system;
    m.isPinned = true;
    m.expiresAt = millis(1700000900000);
    MessageSender sender;
    sender.id = 7;
    // A quote, a newline, a backslash and a control character all have to survive the sender
    // JSON's escaping.
    sender.name = QStringLiteral("Ann \"the fox\"\n\\ \x01");
    sender.username = QStringLiteral("ann");
    sender.avatarEmoji = QStringLiteral("🦊");
    sender.reputationScore = 250;
    sender.trustLevel = 4;
    sender.isVerified = true;
    m.sender = sender;
    m.reactions = {MessageReaction{QStringLiteral("m1"), QStringLiteral("12"), QStringLiteral("👍"), millis(1700000000500)},
                   MessageReaction{QStringLiteral("m1"), QStringLiteral("13"), QStringLiteral("🔥"), millis(1700000000600)}};
    // Metadata is kept as a raw JSON string and has to come back verbatim.
    m.metadata = QStringLiteral(R"({"event":"checkin","lat":55.7,"lng":37.6})");
    m.status = MessageStatus::failed;
    return m;
}

} // namespace

TEST_F(CacheTest, MessageRoundTripKeepsEveryField)
{
    LocalDatabase &cache = open();
    Message plain = sampleMessage(QStringLiteral("m2"), QStringLiteral("5"), 1700000000000);
    plain.status = MessageStatus::sending;
    awaitTask(cache.insertMessages({fullMessage(), plain}));

    const QList<Message> read = awaitTask(cache.getMessages(QStringLiteral("5")));
    ASSERT_EQ(read.size(), 2);
    // fullMessage's time (…123) is later than plain's (…000), so it comes first.
    EXPECT_EQ(read[0], fullMessage()); // newest first
    EXPECT_EQ(read[1], plain);
    EXPECT_TRUE(read[1].reactions.isEmpty());
    EXPECT_FALSE(read[1].sender.has_value());

    RawDb raw(filePath());
    // A message with no reactions and no sender stores NULL in those columns, not an empty array
    // or object.
    EXPECT_EQ(raw.value("SELECT reactions_json FROM messages WHERE id = 'm2'"), "NULL");
    EXPECT_EQ(raw.value("SELECT sender_json FROM messages WHERE id = 'm2'"), "NULL");
    // Type and status are stored as words and the pin flag as 1.
    EXPECT_EQ(raw.value("SELECT type || ' ' || status || ' ' || is_pinned FROM messages WHERE id = 'm1'"), "system failed 1");
    // The cache's own sender form: exactly these keys, no biography.
    const auto sender = nlohmann::json::parse(raw.value("SELECT sender_json FROM messages WHERE id = 'm1'"));
    std::vector<std::string> keys;
    for (const auto &item : sender.items())
        keys.push_back(item.key());
    // Sorting makes the check independent of the order the JSON object lists its keys.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"avatar_color", "avatar_emoji", "avatar_url", "id", "is_local",
                                              "is_verified", "name", "reputation_score", "trust_level", "username"}));
}

TEST_F(CacheTest, SenderBiographyIsNotCached)
{
    LocalDatabase &cache = open();
    Message m = fullMessage();
    m.sender->bio = QStringLiteral("long story");
    awaitTask(cache.insertMessage(m));
    const QList<Message> read = awaitTask(cache.getMessages(QStringLiteral("5")));
    ASSERT_EQ(read.size(), 1);
    // The bio is dropped on write, while the rest of the sender, such as the escaped name, comes
    // back.
    EXPECT_FALSE(read[0].sender->bio.has_value());
    EXPECT_EQ(read[0].sender->name, m.sender->name);
}

// A damaged column falls back to its default and never costs the message or the list.
TEST_F(CacheTest, DamagedMessageColumnsReadByTheirFallbacks)
{
    struct Case {
        const char *name;
        const char *update;
        // Each case damages one column and then checks the fallback read for it.
        std::function<void(const Message &)> check;
    };
    const std::vector<Case> cases = {
        {"unknown type", "type = 'sticker'", [](const Message &m) { EXPECT_EQ(m.type, MessageType::text); }},
        {"numeric type", "type = 5", [](const Message &m) { EXPECT_EQ(m.type, MessageType::text); }},
        {"unknown status", "status = 'queued'", [](const Message &m) { EXPECT_EQ(m.status, MessageStatus::sent); }},
        {"text pinned flag", "is_pinned = 'yes'", [](const Message &m) { EXPECT_FALSE(m.isPinned); }},
        {"pinned flag 2", "is_pinned = 2", [](const Message &m) { EXPECT_FALSE(m.isPinned); }},
        {"sender not JSON", "sender_json = '{oops'", [](const Message &m) { EXPECT_FALSE(m.sender.has_value()); }},
        {"sender a list", "sender_json = '[1]'", [](const Message &m) { EXPECT_FALSE(m.sender.has_value()); }},
        {"sender refused", "sender_json = '{\"id\": \"x\"}'", [](const Message &m) { EXPECT_FALSE(m.sender.has_value()); }},
        {"sender a blob", "sender_json = x'7b7d'", [](const Message &m) { EXPECT_FALSE(m.sender.has_value()); }},
        {"reactions not JSON", "reactions_json = 'nope'", [](const Message &m) { EXPECT_TRUE(m.reactions.isEmpty()); }},
        {"reactions an object", "reactions_json = '{}'", [](const Message &m) { EXPECT_TRUE(m.reactions.isEmpty()); }},
        {"one reaction refused", "reactions_json = '[{\"message_id\":\"m1\",\"user_id\":1,\"emoji\":\"x\",\"created_at\":1},{\"emoji\":5}]'",
         [](const Message &m) { EXPECT_TRUE(m.reactions.isEmpty()); }},
    };
    LocalDatabase &cache = open();
    RawDb raw(filePath());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Re-inserting under the same ids replaces the previous case's damaged row, so each case
        // starts from an intact message.
        awaitTask(cache.insertMessages({fullMessage(), sampleMessage(QStringLiteral("ok"), QStringLiteral("5"), 1)}));
        // Only m1 is damaged. The untouched "ok" row shows the rest of the list still reads.
        raw.exec(std::string("UPDATE messages SET ") + c.update + " WHERE id = 'm1'");
        const QList<Message> read = awaitTask(cache.getMessages(QStringLiteral("5")));
        // Two rows prove that the damaged message is neither dropped nor able to sink the list.
        ASSERT_EQ(read.size(), 2);
        EXPECT_EQ(read[0].id, QStringLiteral("m1"));
        EXPECT_EQ(read[0].content, fullMessage().content);
        EXPECT_EQ(read[0].sentAt, fullMessage().sentAt);
        // Fallbacks: type becomes text, status becomes sent, neither text nor 2 counts as pinned,
        // and an unusable sender is absent. A single bad reaction empties the whole reaction list.
        c.check(read[0]);
    }
}

// A required column of the wrong kind is an error, not a silently wrong message.
TEST_F(CacheTest, MessageWithWrongKindOfRequiredColumnFailsTheRead)
{
    LocalDatabase &cache = open();
    awaitTask(cache.insertMessage(fullMessage()));
    RawDb raw(filePath());
    raw.exec("UPDATE messages SET sent_at = 'yesterday' WHERE id = 'm1'");
    // A sent time stored as text fails the whole read with FormatError, unlike the optional
    // columns, which fall back.
    EXPECT_THROW(awaitTask(cache.getMessages(QStringLiteral("5"))), FormatError);
}

TEST_F(CacheTest, ChatRoundTripUsesDataJsonWithColumnOverrides)
{
    LocalDatabase &cache = open();
    Chat chat = sampleChat(42, 1700000000000);
    chat.description = QStringLiteral("about");
    chat.username = QStringLiteral("club");
    chat.memberCount = 12;
    chat.messageTtlDays = 7;
    chat.squares = {ChatSquare{1, 55.755, 37.615, 2, 42, millis(1600000000000), std::nullopt, std::nullopt}};
    chat.polygon = {{{55.75, 37.61}, {55.76, 37.61}, {55.76, 37.62}}};
    chat.lastMessage = QStringLiteral("hi");
    chat.unreadCount = 2;
    chat.allowPoints = false;
    awaitTask(cache.upsertChat(chat));

    auto read = awaitTask(cache.getChatById(42));
    ASSERT_TRUE(read.has_value());
    // Every field, squares and polygon included, comes back equal.
    EXPECT_EQ(*read, chat);
    EXPECT_EQ(read->memberCount, 12);
    EXPECT_EQ(read->messageTtlDays, 7);

    // The counters change in their columns only; the stored JSON still holds the old values.
    awaitTask(cache.updateChatLastMessage(QStringLiteral("42"), QStringLiteral("newest"), millis(1700000001000), 3));
    read = awaitTask(cache.getChatById(42));
    // The third argument is added to the count: 2 + 3 = 5.
    EXPECT_EQ(read->unreadCount, 5);
    EXPECT_EQ(read->lastMessage, QStringLiteral("newest"));
    EXPECT_EQ(read->updatedAt, chat.updatedAt); // from the JSON, not the columns
    RawDb raw(filePath());
    // The JSON keeps the upserted count of 2, so the column's 5 must be what the read uses.
    EXPECT_EQ(nlohmann::json::parse(raw.value("SELECT data_json FROM chats WHERE id = 42"))["unread_count"], 2);
}

TEST_F(CacheTest, DirectChatComesBackWithoutPeerAndOwner)
{
    LocalDatabase &cache = open();
    Chat chat = sampleChat(8, 1700000000000);
    chat.type = Chat::directType;
    chat.peer = ChatPeer{99, QStringLiteral("bob"), QStringLiteral("Bob"), std::nullopt, std::nullopt, std::nullopt,
                         std::nullopt, 10};
    awaitTask(cache.upsertChat(chat));
    const auto read = awaitTask(cache.getChatById(8));
    ASSERT_TRUE(read.has_value());
    // Peer and owner are not read back from the cache, though the peer was set when the chat was
    // written.
    EXPECT_FALSE(read->peer.has_value());
    EXPECT_FALSE(read->owner.has_value());
    EXPECT_EQ(read->type, Chat::directType);
}

TEST_F(CacheTest, ChatWithUnreadableDataJsonReadsFromColumns)
{
    LocalDatabase &cache = open();
    Chat chat = sampleChat(3, 1700000000000);
    chat.squares = {ChatSquare{1, 55.755, 37.615, 2, 3, millis(1600000000000), std::nullopt, std::nullopt}};
    chat.memberCount = 4;
    chat.level = 3;
    chat.allowMessages = false;
    chat.messageTtlDays = 9;
    awaitTask(cache.upsertChat(chat));
    RawDb raw(filePath());
    // The four damages are broken JSON, an array, an id of the wrong type and NULL. Each has to
    // fall back to the columns.
    for (const char *damage : {"'{not json'", "'[]'", "'{\"id\": \"three\"}'", "NULL"}) {
        SCOPED_TRACE(damage);
        // The icon changes in the same statement, so a read of "flag" proves the icon comes from
        // its column.
        raw.exec(std::string("UPDATE chats SET data_json = ") + damage + ", icon = 'flag' WHERE id = 3");
        const QList<Chat> chats = awaitTask(cache.getChats());
        ASSERT_EQ(chats.size(), 1);
        const Chat &c = chats[0];
        EXPECT_EQ(c.id, 3);
        EXPECT_EQ(c.name, chat.name);
        EXPECT_EQ(c.level, 3);
        EXPECT_EQ(c.memberCount, 4);
        EXPECT_FALSE(c.allowMessages);
        // Fields without a column take defaults: points allowed, no squares or pinned messages,
        // and a message lifetime of 1 instead of the written 9.
        EXPECT_TRUE(c.allowPoints);
        EXPECT_EQ(c.icon, QStringLiteral("flag"));
        EXPECT_TRUE(c.squares.isEmpty());
        EXPECT_TRUE(c.pinnedMessages.isEmpty());
        EXPECT_EQ(c.messageTtlDays, 1);
        EXPECT_EQ(c.createdAt, chat.createdAt);
        EXPECT_EQ(c.updatedAt, chat.updatedAt);
    }
}

TEST_F(CacheTest, PointFavouriteStateComesFromItsColumns)
{
    LocalDatabase &cache = open();
    Point point = samplePoint(1, 1700000000000, true);
    point.tags = {QStringLiteral("cafe")};
    point.expiresAt = millis(1800000000000);
    awaitTask(cache.upsertPoint(point));
    QList<Point> favourites = awaitTask(cache.getFavoritePoints());
    ASSERT_EQ(favourites.size(), 1);
    EXPECT_EQ(favourites[0], point);

    RawDb raw(filePath());
    raw.exec("UPDATE points SET is_favorited = 0 WHERE id = 1");
    // The JSON now claims a favourite while the column says not, which tells which of the two the
    // read trusts.
    raw.exec("UPDATE points SET data_json = json_set(data_json, '$.is_favorited', json('true')) WHERE id = 1");
    // The column wins, so the point is no longer listed among the favourites.
    EXPECT_TRUE(awaitTask(cache.getFavoritePoints()).isEmpty());
    const auto rows = awaitTask(cache.readOnlyQuery(QStringLiteral("SELECT is_favorited FROM points")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("is_favorited")).toInt(), 0);
}

TEST_F(CacheTest, PointWithUnreadableDataJsonReadsFromColumns)
{
    LocalDatabase &cache = open();
    Point point = samplePoint(2, 1700000000000, true);
    point.category = QStringLiteral("food");
    point.rating = 4.5;
    point.tags = {QStringLiteral("cafe")};
    point.expiresAt = millis(1800000000000);
    awaitTask(cache.upsertPoint(point));
    RawDb raw(filePath());
    raw.exec("UPDATE points SET data_json = '{broken' WHERE id = 2");
    const QList<Point> favourites = awaitTask(cache.getFavoritePoints());
    ASSERT_EQ(favourites.size(), 1);
    const Point &p = favourites[0];
    EXPECT_EQ(p.id, 2);
    EXPECT_EQ(p.name, point.name);
    EXPECT_EQ(p.latitude, point.latitude);
    EXPECT_EQ(p.emoji, point.emoji);
    EXPECT_TRUE(p.isFavorited);
    // The count of 2 still reads with the JSON broken.
    EXPECT_EQ(p.favoritesCount, 2);
    // Fields held only in the JSON fall back: category "custom", rating 0, no tags and no expiry.
    EXPECT_EQ(p.category, QStringLiteral("custom"));
    EXPECT_EQ(p.rating, 0);
    EXPECT_TRUE(p.tags.isEmpty());
    EXPECT_FALSE(p.expiresAt.has_value());
    // placedAt takes the point's creation time.
    EXPECT_EQ(p.placedAt, point.createdAt);
}
