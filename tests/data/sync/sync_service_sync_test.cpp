// The first synchronisation: the cursor, applying the answer, the fallback, and the service's lifecycle
// (initialize, a second initialize, another user, reset racing running work).

#include "sync_test_support.h"

#include "core/utils/date_time.h"

namespace moxil::test {
namespace {

// Microseconds in an hour; the fallback window is 48 of these, 172,800,000,000 µs.
constexpr std::int64_t hourMicros = 3600LL * 1000000;

class SyncServiceSyncTest : public SyncTest {
protected:
    // The "since" the last synchronisation request carried.
    DateTime lastSince()
    {
        const auto requests = backend->requestsTo("GET", QStringLiteral("/sync"));
        EXPECT_FALSE(requests.isEmpty());
        const QString since = requests.last().query.queryItemValue(QStringLiteral("since"), QUrl::FullyDecoded);
        // The EXPECT records a failure when since does not parse, and a default DateTime is then
        // returned so the caller's checks still run.
        const auto parsed = DateTime::parseIso(since);
        EXPECT_TRUE(parsed) << since.toStdString();
        return parsed.value_or(DateTime());
    }

    // Answers for the three calls the fallback makes: chats 21 and 22, the wallet, and favourite
    // point 31. The balance of 42 expected after a fallback comes from the wallet reply.
    void replyFallback()
    {
        backend->reply("GET", QStringLiteral("/chats"), 200, nlohmann::json{{"data", {chatJson(21), chatJson(22)}}});
        backend->reply("GET", QStringLiteral("/wallet"), 200, nlohmann::json{{"data", walletJson()}});
        backend->reply("GET", QStringLiteral("/points/favorites"), 200,
                       nlohmann::json{{"data", {with(pointJson(31), "is_favorited", true)}}});
    }
};

// Without a cursor, or with one that does not parse, since is now minus 48 hours. A parsed cursor
// is sent in UTC, so 05:04:05+02:00 goes out as 03:04:05.000Z, while the backend's microsecond
// text comes back unchanged.
TEST_F(SyncServiceSyncTest, TheRequestStartsFromTheCursorOrFortyEightHoursBack)
{
    struct Case {
        const char *name;
        std::optional<QString> cursor;
        std::optional<QString> expectedSince; // absent: 48 hours before now
    };
    const Case cases[] = {
        {"no cursor", std::nullopt, std::nullopt},
        {"a cursor that does not parse", QStringLiteral("yesterday"), std::nullopt},
        {"the backend's cursor", QStringLiteral("2030-01-02T03:04:05.123456Z"),
         QStringLiteral("2030-01-02T03:04:05.123456Z")},
        {"a cursor with an offset", QStringLiteral("2030-01-02T05:04:05+02:00"), QStringLiteral("2030-01-02T03:04:05.000Z")},
    };
    // A sync_at at the top level, with no data envelope, is accepted too, and every case must end
    // with this cursor stored.
    backend->reply("GET", QStringLiteral("/sync"), 200, nlohmann::json{{"sync_at", "2031-01-01T00:00:00.000Z"}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        wait(db->clearAll());
        if (c.cursor)
            wait(db->setSyncMeta(QStringLiteral("last_sync_at"), *c.cursor));
        // Bracketing the call with two clock reads gives a range that the 48-hour value must fall
        // in, since now is taken in between.
        const DateTime before = DateTime::now();
        wait(service->_initialSync());
        const DateTime after = DateTime::now();
        const DateTime since = lastSince();
        if (c.expectedSince) {
            EXPECT_EQ(since.toUtc().toIsoString(), *c.expectedSince);
        } else {
            // Sent in whole microseconds of UTC, so the bounds hold exactly.
            EXPECT_GE(since.micros(), before.micros() - 48 * hourMicros);
            EXPECT_LE(since.micros(), after.micros() - 48 * hourMicros);
        }
        EXPECT_EQ(wait(db->getSyncMeta()), QStringLiteral("2031-01-01T00:00:00.000Z"));
    }
}

TEST_F(SyncServiceSyncTest, TheAnswerIsAppliedStepByStep)
{
    wait(db->insertMessages({Message::fromJson(messageJson("old1", "7")), Message::fromJson(messageJson("42", "7")),
                             Message::fromJson(messageJson("kept", "7"))}));
    // Deleted ids are read leniently: "old1" matches as text, 42 matches the stored "42", and null
    // and the empty text delete nothing. That leaves a and kept in chat 7.
    const nlohmann::json answer = {
        {"chats", {chatJson(7), with(chatJson(8), "name", "Eight")}},
        {"messages", {messageJson("a", "7"), messageJson("b", "8")}},
        {"deleted_message_ids", {"old1", 42, nullptr, ""}},
        {"balance", 55},
        {"sync_at", "2030-06-01T12:00:00.5Z"},
    };
    backend->reply("GET", QStringLiteral("/sync"), 200, nlohmann::json{{"data", answer}});
    wait(service->_initialSync());

    EXPECT_TRUE(cachedChat(7));
    ASSERT_TRUE(cachedChat(8));
    EXPECT_EQ(cachedChat(8)->name, QStringLiteral("Eight"));
    EXPECT_EQ(messageIds(QStringLiteral("7")), (QStringList{QStringLiteral("a"), QStringLiteral("kept")}));
    EXPECT_EQ(messageIds(QStringLiteral("8")), QStringList{QStringLiteral("b")});
    EXPECT_EQ(wait(db->getBalance()), 55);
    // The backend's text exactly as received.
    EXPECT_EQ(wait(db->getSyncMeta()), QStringLiteral("2030-06-01T12:00:00.5Z"));
    // Nothing went to /chats, so the answer was applied without the fallback.
    EXPECT_TRUE(backend->requestsTo("GET", QStringLiteral("/chats")).isEmpty());
}

// Unlike balance_update events, the synchronisation stores an integer balance but not 12.0 or
// "12", which leave the preset 3. When sync_at is missing or null, the current UTC time is stored,
// which the before/after bracket checks. Empty lists add no chats.
TEST_F(SyncServiceSyncTest, OnlyAnIntegerBalanceIsStoredAndAMissingSyncAtStoresNow)
{
    struct Case {
        const char *name;
        nlohmann::json answer;
        std::int64_t balance;
    };
    const Case cases[] = {
        {"integer", {{"balance", 12}}, 12},
        {"real", {{"balance", 12.0}}, 3},
        {"text", {{"balance", "12"}}, 3},
        {"null sync_at", {{"balance", nullptr}, {"sync_at", nullptr}}, 3},
        {"empty lists", {{"chats", nlohmann::json::array()}, {"messages", nlohmann::json::array()}}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        wait(db->clearAll());
        wait(db->updateBalance(3));
        // The answer has no data envelope here, so its fields are read from the top level.
        backend->reply("GET", QStringLiteral("/sync"), 200, c.answer);
        const DateTime before = DateTime::now();
        wait(service->_initialSync());
        const DateTime after = DateTime::now();
        EXPECT_EQ(wait(db->getBalance()), c.balance);
        EXPECT_TRUE(wait(db->getChats()).isEmpty());
        const auto cursor = wait(db->getSyncMeta());
        ASSERT_TRUE(cursor);
        // The stored time ends in Z, so it is written in UTC.
        EXPECT_TRUE(cursor->endsWith(QLatin1Char('Z'))) << cursor->toStdString();
        const auto stored = DateTime::parseIso(*cursor);
        ASSERT_TRUE(stored);
        EXPECT_GE(stored->micros(), before.micros());
        EXPECT_LE(stored->micros(), after.micros());
    }
}

// Every case writes one "Sync endpoint failed (...), falling back to individual calls" line, runs
// the fallback and keeps the stored cursor, or its absence. A numeric sync_at fails after the
// answer's chats were written, so chat 9 is there. A non-object chat fails before chat 9 is
// written.
TEST_F(SyncServiceSyncTest, AFailedSynchronisationFallsBackAndKeepsTheCursor)
{
    struct Case {
        const char *name;
        Reply sync;
        std::optional<QString> cursor;
        bool answerChatsApplied;
    };
    const Case cases[] = {
        {"server error, no cursor", Reply::json(500, {{"error", "boom"}}), std::nullopt, false},
        {"server error, stored cursor", Reply::json(503, nlohmann::json::object()),
         QStringLiteral("2030-01-01T00:00:00.000Z"), false},
        {"numeric sync_at", Reply::json(200, {{"chats", {chatJson(9)}}, {"sync_at", 1234}}),
         QStringLiteral("2030-01-01T00:00:00.000Z"), true},
        {"a chat that is not an object", Reply::json(200, {{"chats", {chatJson(9), 5}}}), std::nullopt, false},
        {"an answer that is a list", Reply::json(200, nlohmann::json::array()), std::nullopt, false},
    };
    // Registered once; clearAll between cases does not touch the fake backend's replies.
    replyFallback();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        wait(db->clearAll());
        if (c.cursor)
            wait(db->setSyncMeta(QStringLiteral("last_sync_at"), *c.cursor));
        backend->reply("GET", QStringLiteral("/sync"), c.sync);
        LogCapture log;
        wait(service->_initialSync());

        EXPECT_EQ(log.linesStartingWith(QStringLiteral("[SyncService] Sync endpoint failed (")).size(), 1);
        EXPECT_TRUE(log.linesStartingWith(QStringLiteral("[SyncService] Sync endpoint failed (")).value(0).endsWith(
            QStringLiteral("), falling back to individual calls")));
        EXPECT_TRUE(cachedChat(21));
        EXPECT_TRUE(cachedChat(22));
        EXPECT_EQ(cachedChat(9).has_value(), c.answerChatsApplied);
        EXPECT_EQ(wait(db->getBalance()), 42);
        ASSERT_EQ(wait(db->getFavoritePoints()).size(), 1);
        EXPECT_EQ(wait(db->getFavoritePoints()).first().id, 31);
        // What changed in this window is asked for again next time.
        EXPECT_EQ(wait(db->getSyncMeta()), c.cursor);
    }
}

// A failed step does not stop the next one. Chats fail with 500, the wallet fails on a balance of
// "lots", and favourites still succeed. Each failure writes its own Fallback line, and the cursor
// stays.
TEST_F(SyncServiceSyncTest, EachFallbackStepRunsWhateverTheOthersDo)
{
    backend->reply("GET", QStringLiteral("/sync"), 500, nlohmann::json{{"error", "down"}});
    backend->reply("GET", QStringLiteral("/chats"), 500, nlohmann::json{{"error", "down"}});
    backend->reply("GET", QStringLiteral("/wallet"), 200, nlohmann::json{{"data", {{"balance", "lots"}}}});
    backend->reply("GET", QStringLiteral("/points/favorites"), 200,
                   nlohmann::json{{"data", {with(pointJson(31), "is_favorited", true)}}});
    wait(db->setSyncMeta(QStringLiteral("last_sync_at"), QStringLiteral("2030-01-01T00:00:00.000Z")));
    LogCapture log;
    wait(service->_initialSync());

    EXPECT_EQ(log.linesStartingWith(QStringLiteral("[SyncService] Fallback chats sync failed: ")).size(), 1);
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("[SyncService] Fallback wallet sync failed: ")).size(), 1);
    EXPECT_TRUE(log.linesStartingWith(QStringLiteral("[SyncService] Fallback favorites sync failed: ")).isEmpty());
    EXPECT_EQ(wait(db->getFavoritePoints()).size(), 1);
    EXPECT_EQ(wait(db->getSyncMeta()), QStringLiteral("2030-01-01T00:00:00.000Z"));

    // All three failing: three lines, the cursor still where it was.
    backend->reply("GET", QStringLiteral("/points/favorites"), 404, nlohmann::json{{"error", "Not found"}});
    log.clear();
    // forceSync goes down the same failing /sync path, and with favourites now answering 404 all
    // three steps log.
    wait(service->forceSync());
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("[SyncService] Fallback ")).size(), 3);
    EXPECT_EQ(wait(db->getSyncMeta()), QStringLiteral("2030-01-01T00:00:00.000Z"));
}

// A second initialize() for the same user does nothing. For another user it empties the cache and
// synchronises from no cursor. currentUserId belongs to the class and keeps its value across
// reset() until the next initialize().
TEST_F(SyncServiceSyncTest, InitializeStartsOnceAndAnotherUserStartsOver)
{
    backend->reply("GET", QStringLiteral("/sync"), 200,
                   nlohmann::json{{"chats", {chatJson(7)}}, {"sync_at", "2030-01-01T00:00:00.000Z"}});
    wait(service->initialize(5));
    EXPECT_TRUE(service->isInitialized());
    EXPECT_EQ(SyncService::currentUserId, 5);
    // The synchronisation may still be running when initialize() completes, so the cursor is
    // polled.
    ASSERT_TRUE(eventually([&] { return wait(db->getSyncMeta()).has_value(); }));
    EXPECT_TRUE(cachedChat(7));
    EXPECT_EQ(backend->requestsTo("GET", QStringLiteral("/sync")).size(), 1);

    // The second signed-in state of a cold start: nothing new.
    wait(service->initialize(5));
    // settled() lets any late work run out before the request count is read, so a second /sync
    // would be seen.
    ASSERT_TRUE(settled());
    EXPECT_EQ(backend->requestsTo("GET", QStringLiteral("/sync")).size(), 1);

    // Another user: the former user's cache is emptied and a synchronisation starts from no cursor.
    backend->reply("GET", QStringLiteral("/sync"), 200,
                   nlohmann::json{{"chats", {chatJson(8)}}, {"sync_at", "2030-02-01T00:00:00.000Z"}});
    wait(service->initialize(6));
    EXPECT_EQ(SyncService::currentUserId, 6);
    EXPECT_EQ(service->userId(), 6);
    ASSERT_TRUE(eventually([&] { return wait(db->getSyncMeta()) == QStringLiteral("2030-02-01T00:00:00.000Z"); }));
    // Chat 7 of user 5 is gone, not merged with user 6's chat 8.
    EXPECT_FALSE(cachedChat(7));
    EXPECT_TRUE(cachedChat(8));
    EXPECT_EQ(backend->requestsTo("GET", QStringLiteral("/sync")).size(), 2);

    // After reset the user id survives until the next initialize overwrites it.
    wait(service->reset());
    EXPECT_FALSE(service->isInitialized());
    EXPECT_EQ(SyncService::currentUserId, 6);
    EXPECT_TRUE(wait(db->getChats()).isEmpty());
    wait(service->initialize(9));
    EXPECT_EQ(SyncService::currentUserId, 9);
    EXPECT_TRUE(eventually([&] { return backend->requestsTo("GET", QStringLiteral("/sync")).size() == 3; }));
}

// Work begun before reset() receives its answers afterwards and must write nothing: no chats, a
// balance of 0 rather than 99, and no cursor. That work is the first synchronisation and a
// chat_updated handler waiting on /chats/8. Events pushed after the reset are not applied either.
TEST_F(SyncServiceSyncTest, WorkStartedBeforeAResetNeverWritesAfterIt)
{
    backend->reply("GET", QStringLiteral("/sync"), 200,
                   nlohmann::json{{"chats", {chatJson(7)}}, {"balance", 99}, {"sync_at", "2030-01-01T00:00:00.000Z"}});
    backend->reply("GET", QStringLiteral("/chats/8"), 200, nlohmann::json{{"data", chatJson(8)}});
    wait(service->initialize(5));
    // A handler that awaits the network when the reset comes.
    push("chat_updated", {{"chat_id", 8}});
    wait(service->reset());

    // Both the first synchronisation and the handler get their answers after the reset.
    ASSERT_TRUE(eventually([&] {
        // Waiting until both requests were made ensures both answers exist before the empty cache
        // is checked.
        return backend->requestsTo("GET", QStringLiteral("/chats/8")).size() == 1
            && backend->requestsTo("GET", QStringLiteral("/sync")).size() == 1;
    }));
    ASSERT_TRUE(settled());
    // drainCache() flushes writes already queued, so any late write would be visible to the reads
    // below.
    drainCache();
    EXPECT_TRUE(wait(db->getChats()).isEmpty());
    EXPECT_EQ(wait(db->getBalance()), 0);
    EXPECT_FALSE(wait(db->getSyncMeta()));

    // Events after the reset are not applied either.
    push("balance_update", {{"balance", 7}});
    // Queued writes are flushed before reading, so a balance of 0 means the event was dropped.
    drainCache();
    EXPECT_EQ(wait(db->getBalance()), 0);
}

} // namespace
} // namespace moxil::test
