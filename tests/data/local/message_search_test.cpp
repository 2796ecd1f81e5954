// The cache's message search: a case-insensitive substring match over cached message texts in which "%",
// "_" and "\" are plain characters, newest first, at most 50, with the cached chat's look beside each hit.

#include "data/local/cache_fixture.h"
#include "data/local/database_error.h"

#include <QStringList>

namespace moxil::testing {

namespace {

// Seeds a group chat 1 and a direct chat 2, plus seven messages. Two of them belong to chats "99"
// and "01", which are not cached.
class MessageSearchTest : public CacheTest {
protected:
    void SetUp() override
    {
        CacheTest::SetUp();
        LocalDatabase &cache = open();
        Chat town = sampleChat(1, 10'000);
        town.name = QStringLiteral("Old Town");
        town.color = QStringLiteral("#112233");
        town.icon = QStringLiteral("\U0001F3E0");
        Chat bob = sampleChat(2, 10'000);
        bob.name = QStringLiteral("Bob");
        bob.type = Chat::directType;
        awaitTask(cache.upsertChats({ town, bob }));
        // sentAt rises with the message number, so newest-first order runs from m7 down to m1.
        const QList<std::tuple<QString, QString, QString, std::int64_t>> rows = {
            { "m1", "1", "Meet at 50% off sale", 1000 },
            { "m2", "1", "meet_up tomorrow", 2000 },
            { "m3", "2", "MEETING notes", 3000 },
            { "m4", "99", "meet 5 people", 4000 },
            { "m5", "1", "back\\slash path", 5000 },
            { "m6", "1", "50 percent", 6000 },
            { "m7", "01", "leading zero key", 7000 },
        };
        QList<Message> messages;
        for (const auto &[id, chatId, content, sentAt] : rows) {
            Message m = sampleMessage(id, chatId, sentAt);
            m.content = content;
            messages.append(m);
        }
        awaitTask(cache.insertMessages(messages));
    }

    // The ids of the hits, in the order searchMessages returns them.
    QStringList idsFor(const QString &query)
    {
        QStringList ids;
        for (const MessageSearchHit &hit : awaitTask(db->searchMessages(query)))
            ids.append(hit.messageId);
        return ids;
    }
};

} // namespace

// containsPattern wraps the text in "%" for a LIKE substring match and puts a backslash before
// each "%", "_" and "\". For example, "50%" becomes "%50\%%". An empty text gives "%%", which
// matches every message.
TEST(MessageSearchPattern, EscapesTheWildcardsAndTheEscapeCharacter)
{
    const QList<std::pair<QString, QString>> cases = {
        { "meet", "%meet%" },
        { "50%", "%50\\%%" },
        { "a_b", "%a\\_b%" },
        { "c:\\x", "%c:\\\\x%" },
        { "", "%%" },
    };
    for (const auto &[text, pattern] : cases)
        EXPECT_EQ(LocalDatabase::containsPattern(text), pattern) << text.toStdString();
}

TEST_F(MessageSearchTest, MatchesSubstringsWithWildcardsTakenLiterally)
{
    // Only m1 holds a literal "%" and only m2 a literal "_". Unescaped, "%" and "_" would match
    // every message, and "50%" would also catch m6.
    const QList<std::pair<QString, QStringList>> cases = {
        { "meet", { "m4", "m3", "m2", "m1" } }, // any case, newest first
        { "50%", { "m1" } }, // "%" is no wildcard: "50 percent" stays out
        { "%", { "m1" } },
        { "_", { "m2" } }, // "_" is no single-character wildcard
        { "t_u", { "m2" } },
        { "\\", { "m5" } },
        { "nothing like it", {} },
    };
    for (const auto &[query, ids] : cases)
        EXPECT_EQ(idsFor(query), ids) << query.toStdString();
}

TEST_F(MessageSearchTest, CarriesTheCachedChatOrNothingForAnUncachedOne)
{
    const QList<MessageSearchHit> hits = awaitTask(db->searchMessages(QStringLiteral("meet")));
    // Newest first: m4 at 4000 in uncached chat 99, then m3 in Bob's direct chat, m2, and m1 at
    // 1000 in Old Town.
    ASSERT_EQ(hits.size(), 4);
    const MessageSearchHit &uncached = hits[0];
    EXPECT_EQ(uncached.chatId, QStringLiteral("99"));
    EXPECT_FALSE(uncached.chatName.has_value());
    EXPECT_FALSE(uncached.chatType.has_value());
    EXPECT_EQ(uncached.sentAtMs, 4000);
    const MessageSearchHit &direct = hits[1];
    EXPECT_EQ(direct.chatName, QStringLiteral("Bob"));
    EXPECT_EQ(direct.chatType, Chat::directType);
    const MessageSearchHit &group = hits[3];
    EXPECT_EQ(group.content, QStringLiteral("Meet at 50% off sale"));
    EXPECT_EQ(group.chatName, QStringLiteral("Old Town"));
    EXPECT_EQ(group.chatColor, QStringLiteral("#112233"));
    EXPECT_EQ(group.chatIcon, QStringLiteral("\U0001F3E0"));
    // The Old Town chat never had its type set, so the type read back from the cache is 0.
    EXPECT_EQ(group.chatType, 0);
}

TEST_F(MessageSearchTest, JoinsTheChatOnlyByTheExactIdText)
{
    // "01" is not the text form of chat 1, so the message's chat counts as uncached.
    const QList<MessageSearchHit> hits = awaitTask(db->searchMessages(QStringLiteral("leading zero")));
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].chatId, QStringLiteral("01"));
    EXPECT_FALSE(hits[0].chatName.has_value());
}

TEST_F(MessageSearchTest, GivesAtMost50NewestFirst)
{
    QList<Message> many;
    // Seventy messages, all newer than the seeded ones. With a limit of 50, the hits run from
    // bulk69 down to bulk20, since 69 - 49 = 20.
    for (int i = 0; i < 70; ++i) {
        Message m = sampleMessage(QStringLiteral("bulk%1").arg(i), QStringLiteral("1"), 100'000 + i);
        m.content = QStringLiteral("common word %1").arg(i);
        many.append(m);
    }
    awaitTask(db->insertMessages(many));
    const QList<MessageSearchHit> hits = awaitTask(db->searchMessages(QStringLiteral("common word")));
    ASSERT_EQ(hits.size(), LocalDatabase::messageSearchLimit);
    EXPECT_EQ(hits.first().messageId, QStringLiteral("bulk69"));
    EXPECT_EQ(hits.last().messageId, QStringLiteral("bulk20"));
}

TEST(MessageSearchClosed, FailsWhenTheCacheIsNotOpen)
{
    // This LocalDatabase was never given init(), so the search must throw, and awaitTask passes
    // the throw on.
    LocalDatabase closed;
    EXPECT_ANY_THROW(awaitTask(closed.searchMessages(QStringLiteral("meet"))));
}

} // namespace moxil::testing
