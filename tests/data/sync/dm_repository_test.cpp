// Direct messages: sending over REST, and envelopes encrypted by an independent Signal implementation (the
// Node.js sender of the encryption tests) arriving as "new_encrypted_message" frames.

#include "data/signal/signal_test_support.h"

#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/socket/socket_data_source.h"
#include "data/local/local_database.h"
#include "data/remote/operations_test_support.h"
#include "data/sync/dm_repository.h"
#include "data/sync/sync_service.h"
#include "platform/preferences.h"
#include "support/fake_backend.h"
#include "sync_test_support.h"

#include <sqlite3.h>

#include <map>

namespace moxil::test {
namespace {

using nlohmann::json;

// Tests a direct-message repository as it takes encrypted envelopes for this device from socket
// frames or direct calls, decrypts them, stores the text in the local database, updates the chat's
// preview and unread count, and acknowledges each envelope with a DELETE to a fake backend. The
// fixture connects the backend, database, socket source, repository and sync service, so a frame
// emitted on the socket reaches the repository through the service's subscription. Ciphertexts
// come from an external sender run against a bundle of this device's store, so each decryption
// uses up real session state and cannot be repeated. A static hook forces cache writes to fail,
// and the rows of pending_plaintexts show which decrypted texts are still waiting to be stored or
// acknowledged.
const QString rowIdKey = QStringLiteral("signal_device_row_id");
// The row id this device is registered under; each test writes it to preferences under rowIdKey,
// and only envelopes whose recipient matches it are decrypted and acknowledged.
constexpr std::int64_t myRowId = 7;
// Default sender of incoming messages; setting the current user to this id makes a message count
// as one from the same user's other device.
constexpr std::int64_t otherUser = 15;
constexpr int otherDevice = 3;

class DmRepositoryTest : public SignalTest {
protected:
    // Builds everything against the fake backend's address and subscribes the service to the
    // socket, so pushed frames reach the repository. Current user 5 differs from the sender 15, so
    // incoming messages raise the unread count. Removing rowIdKey leaves the device unregistered
    // until a test sets it. Chat 40 is stored as a direct chat because every payload names that
    // chat.
    void SetUp() override
    {
        SignalTest::SetUp();
        backend = std::make_unique<FakeBackend>();
        qputenv("MOXIL_API_BASE_URL", backend->baseUrl().toUtf8());
        db = std::make_unique<LocalDatabase>();
        awaitTask(db->init());
        socket = std::make_unique<SocketDataSource>(*api);
        dm = std::make_shared<DmRepository>(api, http, *db);
        service = std::make_unique<SyncService>(api, *db, dm, *socket);
        service->_subscribeToSocket();
        SyncService::currentUserId = 5;
        Preferences::remove(rowIdKey);
        Chat chat = Chat::fromJson(chatJson(40));
        chat.type = Chat::directType;
        awaitTask(db->upsertChat(chat));
    }

    // Clears the failure hook first so it cannot leak into the next test. The service and socket
    // are dropped and detached tasks are checked before the repository and database are freed, so
    // the check runs while the objects those tasks use still exist.
    void TearDown() override
    {
        DmRepository::_beforeCacheWrite = nullptr;
        service.reset();
        socket.reset();
        EXPECT_TRUE(moxil::test::detachedTasksEnded());
        dm.reset();
        db.reset();
        Preferences::remove(rowIdKey);
        SyncService::currentUserId.reset();
        qunsetenv("MOXIL_API_BASE_URL");
        backend.reset();
        SignalTest::TearDown();
    }

    // The recipient is raw JSON so tests can give it as a number, text or float. Without a sent
    // pair, the envelope gets cipher type 1 and a fixed body that the tests expect not to decrypt.
    static json envelope(std::int64_t id, json recipient, const std::optional<std::pair<int, QString>> &sent = {})
    {
        json e = { { "id", id }, { "recipient_device_id", std::move(recipient) }, { "sender_device_id", otherDevice } };
        e["cipher_type"] = sent ? sent->first : 1;
        e["ciphertext"] = sent ? sent->second.toStdString() : std::string("bm90IGEgbWVzc2FnZQ==");
        return e;
    }

    // The top-level chat id is the number 40, while the message object carries it as the text
    // "40".
    static json payload(const std::string &messageId, json envelopes, std::int64_t sender = otherUser)
    {
        return { { "chat_id", 40 },
            { "message",
                { { "id", messageId }, { "chat_id", "40" }, { "sender_id", sender },
                    { "sent_at", "2030-03-01T10:00:00Z" } } },
            { "envelopes", std::move(envelopes) } };
    }

    // Emits the frame on the socket's events signal, the same path a live frame takes, so handling
    // runs asynchronously and must be awaited with eventually().
    void push(const json &data) { emit socket->events(json { { "type", "new_encrypted_message" }, { "data", data } }); }

    // The encrypted messages of a fresh sender to a bundle of this device, in sending order.
    std::vector<std::pair<int, QString>> sendFromNode(const QStringList &texts, int acknowledgedAfter)
    {
        // The sender encrypts every text against a bundle made from this device's own store and
        // returns, in order, each message's cipher type and body.
        const auto service = awaitTask(SignalService::instance());
        const json bundle = makeBundle(*service->store(), 1, 61);
        json messages = json::array();
        for (const QString &text : texts)
            messages.push_back({ { "text", text.toStdString() } });
        const json output
            = runSender({ { "bundle", bundle }, { "messages", messages }, { "acknowledgedAfter", acknowledgedAfter } });
        std::vector<std::pair<int, QString>> sent;
        for (const json &m : output.at("messages"))
            sent.emplace_back(m.at("type").get<int>(), QString::fromStdString(m.at("body").get<std::string>()));
        return sent;
    }

    // Lists every DELETE path in request order, including DELETEs the backend refused, so a failed
    // acknowledgement still counts as an attempt.
    QStringList acknowledged() const
    {
        QStringList paths;
        for (const RecordedRequest &r : backend->requests())
            if (r.method == "DELETE")
                paths.append(r.path);
        return paths;
    }

    // Acknowledgements answer 200 and note which messages the cache's file held at that moment.
    void acceptAcknowledgements()
    {
        // Matches any envelope id, answers 200, and records which message ids were committed at
        // that moment. A repeated acknowledgement of the same id overwrites the earlier snapshot.
        backend->route("DELETE", QStringLiteral("/messages/encrypted/envelopes/([0-9]+)"),
            [this](const RecordedRequest &, const QRegularExpressionMatch &match) {
                cacheAtAcknowledgement[match.captured(1).toLongLong()] = messageIdsInFile();
                return Reply::json(200, json::object());
            });
    }

    // Read through a connection of its own, so it shows what is committed, not what a task awaits.
    QStringList messageIdsInFile() const
    {
        QStringList ids;
        sqlite3 *file = nullptr;
        // A failed open yields an empty list. sqlite3_finalize and sqlite3_close both accept a
        // null handle, so the cleanup below runs on every path.
        if (sqlite3_open_v2(db->path().toUtf8().constData(), &file, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v2(file, "SELECT id FROM messages ORDER BY id", -1, &stmt, nullptr) == SQLITE_OK)
                while (sqlite3_step(stmt) == SQLITE_ROW)
                    ids << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            sqlite3_finalize(stmt);
        }
        sqlite3_close(file);
        return ids;
    }

    // Each row reads "envelope_id|stored": 0 after the cache write failed, 1 once the message is
    // cached but its acknowledgement has not succeeded, and the row disappears once both are done.
    QStringList keptRows() { return queryTexts(QStringLiteral("SELECT envelope_id, stored FROM pending_plaintexts")); }

    static json withEnvelope(json data, std::int64_t id, const std::pair<int, QString> &sent)
    {
        // Replaces all envelopes with a single one addressed to this device's row id.
        data["envelopes"] = json::array({ envelope(id, myRowId, sent) });
        return data;
    }

    std::optional<Message> stored(const QString &id)
    {
        for (const Message &m : awaitTask(db->getMessages(QStringLiteral("40"))))
            if (m.id == id)
                return m;
        return std::nullopt;
    }
    Chat chat() { return *awaitTask(db->getChatById(40)); }

    static bool eventually(const std::function<bool()> &check, int timeoutMs = 10000)
    {
        return test::eventually(check, timeoutMs);
    }

    std::unique_ptr<FakeBackend> backend;
    std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
    std::shared_ptr<ApiDataSource> api = std::make_shared<ApiDataSource>(http);
    std::unique_ptr<LocalDatabase> db;
    std::unique_ptr<SocketDataSource> socket;
    std::shared_ptr<DmRepository> dm;
    std::unique_ptr<SyncService> service;
    // Envelope id mapped to the message ids committed when its acknowledgement arrived, used to
    // prove the cache held a message before the envelope left the backend.
    std::map<std::int64_t, QStringList> cacheAtAcknowledgement;
};

TEST_F(DmRepositoryTest, EnvelopesFromAnotherImplementationAreDecryptedStoredAndAcknowledged)
{
    // Longer than 100 UTF-16 units and not ASCII, so the chat preview becomes the first 100 units
    // plus an ellipsis.
    const QString first = QStringLiteral("Привет! 👋 ") + QString(120, QLatin1Char('x'));
    const auto sent = sendFromNode(
        { first, QStringLiteral("from my other device"), QStringLiteral("   "), QStringLiteral("third") }, 1);
    ASSERT_EQ(sent.size(), 4u);
    ASSERT_EQ(sent[0].first, 3); // a pre-key message, which builds the session
    Preferences::setInt(rowIdKey, myRowId);
    // A 200 reply is prepared for 904 as well, so if 904 stays unacknowledged it is because the
    // repository never sent the DELETE, not because the backend refused it.
    for (const char *path :
        { "/messages/encrypted/envelopes/901", "/messages/encrypted/envelopes/902", "/messages/encrypted/envelopes/903",
            "/messages/encrypted/envelopes/904", "/messages/encrypted/envelopes/905" })
        backend->reply("DELETE", QString::fromLatin1(path), 200, json::object());

    // Another device's envelope first, then this device's (its id as text), then a second one for this
    // device that must be left alone.
    push(payload("dm1", { envelope(900, 8), envelope(901, "7", sent[0]), envelope(999, myRowId) }));
    // Envelope 900 is for device 8 and 999 is a second envelope for this device; only 901 is
    // decrypted and acknowledged.
    ASSERT_TRUE(eventually([&] { return acknowledged().size() == 1; }));
    EXPECT_EQ(acknowledged(), QStringList { QStringLiteral("/messages/encrypted/envelopes/901") });
    ASSERT_TRUE(stored(QStringLiteral("dm1")));
    EXPECT_EQ(stored(QStringLiteral("dm1"))->content, first);
    EXPECT_EQ(stored(QStringLiteral("dm1"))->type, MessageType::text);
    EXPECT_EQ(chat().lastMessage, first.left(100) + QChar(0x2026));
    EXPECT_EQ(chat().unreadCount, 1);

    // The same user on another device: stored without raising the unread count; the recipient id as 7.0.
    SyncService::currentUserId = otherUser;
    // A recipient id given as the float 7.0 still matches row id 7.
    push(payload("dm2", { envelope(902, 7.0, sent[1]) }));
    ASSERT_TRUE(eventually([&] { return acknowledged().size() == 2; }));
    EXPECT_EQ(stored(QStringLiteral("dm2"))->content, QStringLiteral("from my other device"));
    EXPECT_EQ(chat().unreadCount, 1);
    SyncService::currentUserId = 5;

    // Blank text: acknowledged, nothing stored. Then a replay under a message id the cache does not hold:
    // it does not decrypt (one line) and stays on the backend.
    LogCapture log;
    // dm3 decrypts to blank text, dm4 replays the first ciphertext whose message key is already
    // used, and dm5 must still decrypt after both.
    push(payload("dm3", { envelope(903, myRowId, sent[2]) }));
    push(payload("dm4", { envelope(904, myRowId, sent[0]) }));
    push(payload("dm5", { envelope(905, myRowId, sent[3]) }));
    ASSERT_TRUE(eventually([&] { return stored(QStringLiteral("dm5")).has_value() && acknowledged().size() == 4; }));
    ASSERT_TRUE(settled());
    QStringList paths = acknowledged();
    // Sorted so the comparison does not depend on the order in which the three pushes'
    // acknowledgements finished.
    paths.sort();
    EXPECT_EQ(paths,
        (QStringList { "/messages/encrypted/envelopes/901", "/messages/encrypted/envelopes/902",
            "/messages/encrypted/envelopes/903", "/messages/encrypted/envelopes/905" }))
        << paths.join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(stored(QStringLiteral("dm3")));
    EXPECT_FALSE(stored(QStringLiteral("dm4")));
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("DmRepository: dropped an envelope that did not decrypt")).size(), 1)
        << log.lines().join('\n').toStdString();
    EXPECT_EQ(chat().lastMessage, QStringLiteral("third"));
    // Unread count 2 comes from dm1 and dm5: dm2 came from the current user, dm3 was blank, and
    // dm4 never decrypted.
    EXPECT_EQ(chat().unreadCount, 2);
}

TEST_F(DmRepositoryTest, EnvelopesThatCanNeverBeShownAreAcknowledgedWithoutStoringAnything)
{
    const auto sent = sendFromNode({ QStringLiteral("hello"), QStringLiteral(" \n\t ") }, 1);
    Preferences::setInt(rowIdKey, myRowId);
    acceptAcknowledgements();
    const QString ack701 = QStringLiteral("/messages/encrypted/envelopes/701");

    // Stored, but the acknowledgement fails: the envelope stays on the backend.
    backend->reply("DELETE", ack701, 500, json { { "error", "busy" } });
    const json first = withEnvelope(payload("d1", json::array()), 701, sent[0]);
    awaitTask(dm->handleSocketPayload(first));
    ASSERT_EQ(stored(QStringLiteral("d1"))->content, QStringLiteral("hello"));
    EXPECT_EQ(acknowledged(), QStringList { ack701 });
    EXPECT_EQ(keptRows(), QStringList { QStringLiteral("701|1") });
    // Clearing the canned reply lets the route from acceptAcknowledgements answer 200 from now on.
    backend->clearReplies();

    struct Case {
        const char *name;
        json data;
        std::int64_t envelopeId;
    };
    // Every case must be acknowledged exactly once, add no message, leave the chat's preview and
    // unread count as they are, and leave no kept row; the first case also clears 701's row from
    // the failed acknowledgement.
    const Case cases[] = {
        // Its message key is used up, so it cannot decrypt again; what the cache holds is all it could give.
        { "offered again after its acknowledgement failed", first, 701 },
        { "offered again after it was acknowledged", first, 701 },
        { "the same message under another envelope", withEnvelope(payload("d1", json::array()), 702, sent[0]), 702 },
        { "blank text", withEnvelope(payload("d3", json::array()), 703, sent[1]), 703 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = acknowledged().size();
        awaitTask(dm->handleSocketPayload(c.data));
        ASSERT_EQ(acknowledged().size(), before + 1);
        EXPECT_EQ(acknowledged().last(), QStringLiteral("/messages/encrypted/envelopes/%1").arg(c.envelopeId));
        // Read from a separate connection, so this shows committed rows rather than a write still
        // in flight.
        EXPECT_EQ(messageIdsInFile(), QStringList { QStringLiteral("d1") });
        EXPECT_EQ(chat().unreadCount, 1);
        EXPECT_EQ(chat().lastMessage, QStringLiteral("hello"));
        EXPECT_TRUE(keptRows().isEmpty());
    }
}

// A decryption commits its session change, so the envelope never decrypts again: its text must survive a
// cache write that fails after it, and the envelope must stay on the backend until the cache holds it.
TEST_F(DmRepositoryTest, DecryptedTextSurvivesAFailedCacheWriteUntilTheCacheHoldsIt)
{
    const auto sent = sendFromNode({ QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
                                       QStringLiteral("four"), QStringLiteral("five") },
        1);
    Preferences::setInt(rowIdKey, myRowId);
    acceptAcknowledgements();

    struct Case {
        const char *name;
        std::int64_t envelopeId;
        std::size_t message;
        const char *text;
        std::function<void(const json &failed)> retry;
    };
    // Each case fails the cache write once and then recovers by a different path. The case order
    // decrypts the fifth message before the third and fourth, and the fourth arrives inside the
    // last case.
    const Case cases[] = {
        { "the backend offers the envelope again", 801, 0, "one",
            [&](const json &failed) { awaitTask(dm->handleSocketPayload(failed)); } },
        { "the next start, over the store opened again", 802, 1, "two",
            [&](const json &) {
                // Drops the Signal service instance and closes its store, so delivery cannot reuse
                // the open session and must rely on the kept plaintext, because the ciphertext
                // will not decrypt again.
                const auto closed = SignalService::_dropInstance();
                awaitTask(closed->store()->_close());
                awaitTask(dm->deliverPending());
            } },
        { "the next sign-in, which starts synchronisation", 805, 4, "five",
            [&](const json &) {
                const auto closed = SignalService::_dropInstance();
                awaitTask(closed->store()->_close());
                // Signing in starts synchronisation in the background, so the test waits until the
                // kept rows have been emptied.
                awaitTask(service->initialize(5));
                ASSERT_TRUE(eventually([&] { return keptRows().isEmpty(); }));
            } },
        { "the next envelope", 803, 2, "three",
            [&](const json &) {
                // Handling envelope 804 must also deliver the kept text of 803.
                awaitTask(dm->handleSocketPayload(withEnvelope(payload("k804", json::array()), 804, sent[3])));
            } },
    };
    int expectedUnread = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("k%1").arg(c.envelopeId);
        const QString ack = QStringLiteral("/messages/encrypted/envelopes/%1").arg(c.envelopeId);
        const json failed = withEnvelope(payload(id.toStdString(), json::array()), c.envelopeId, sent[c.message]);

        // The hook throws before the message is written, leaving nothing stored, no DELETE sent
        // and a kept row with stored = 0.
        DmRepository::_beforeCacheWrite = [](const Message &) { throw std::runtime_error("disk full"); };
        awaitTask(dm->handleSocketPayload(failed));
        DmRepository::_beforeCacheWrite = nullptr;
        EXPECT_FALSE(stored(id));
        EXPECT_FALSE(acknowledged().contains(ack));
        EXPECT_EQ(keptRows(), QStringList { QStringLiteral("%1|0").arg(c.envelopeId) });

        c.retry(failed);
        ASSERT_TRUE(stored(id));
        EXPECT_EQ(stored(id)->content, QString::fromUtf8(c.text));
        EXPECT_EQ(acknowledged().count(ack), 1);
        // The snapshot taken in the DELETE route shows the message was committed before its
        // acknowledgement was sent.
        EXPECT_TRUE(cacheAtAcknowledgement[c.envelopeId].contains(id)) << "acknowledged before the cache held it";
        // Unread count runs 1 after 801, 2 after 802, 3 after 805, then 5 after 803 because 804 is
        // stored too.
        expectedUnread += c.envelopeId == 803 ? 2 : 1; // the next envelope brings its own message
        EXPECT_EQ(chat().unreadCount, expectedUnread);
        EXPECT_TRUE(keptRows().isEmpty());
    }
    EXPECT_EQ(stored(QStringLiteral("k804"))->content, QStringLiteral("four"));
}

// Two passes over the kept texts: the first read its list before the second finished a row of it. That row is
// not delivered and acknowledged a second time.
TEST_F(DmRepositoryTest, AKeptTextFinishedByAnotherPassIsNotDeliveredAgain)
{
    const auto sent = sendFromNode({ QStringLiteral("one"), QStringLiteral("two") }, 1);
    Preferences::setInt(rowIdKey, myRowId);
    // Both cache writes fail, leaving two kept rows with stored = 0 for a later pass to finish.
    DmRepository::_beforeCacheWrite = [](const Message &) { throw std::runtime_error("disk full"); };
    awaitTask(dm->handleSocketPayload(withEnvelope(payload("p811", json::array()), 811, sent[0])));
    awaitTask(dm->handleSocketPayload(withEnvelope(payload("p812", json::array()), 812, sent[1])));
    DmRepository::_beforeCacheWrite = nullptr;
    ASSERT_EQ(keptRows(), (QStringList { QStringLiteral("811|0"), QStringLiteral("812|0") }));

    // The first pass's acknowledgement of 811 is answered only once a second pass has finished 812.
    const QString ack812 = QStringLiteral("/messages/encrypted/envelopes/812");
    backend->reply("DELETE", ack812, 200, json::object());
    std::optional<QCoro::Task<void>> second;
    // While the first pass awaits its acknowledgement of 811, a second pass starts and runs until
    // only 811's row, already cached, remains; only then is 811 answered, after 812 is finished
    // but while the first pass's list still holds it.
    backend->route(
        "DELETE", QStringLiteral("/messages/encrypted/envelopes/811"), [&](const RecordedRequest &, const auto &) {
            second.emplace(dm->deliverPending());
            EXPECT_TRUE(QTest::qWaitFor([&] { return keptRows() == QStringList { QStringLiteral("811|1") }; }, 10000));
            return Reply::json(200, json::object());
        });
    awaitTask(dm->deliverPending());
    ASSERT_TRUE(second);
    awaitTask(std::move(*second));

    // Even though the first pass read 812 into its list, 812 is acknowledged once and counted once
    // in the unread total.
    EXPECT_EQ(acknowledged().count(ack812), 1);
    EXPECT_TRUE(keptRows().isEmpty());
    EXPECT_EQ(stored(QStringLiteral("p812"))->content, QStringLiteral("two"));
    EXPECT_EQ(chat().unreadCount, 2);
}

TEST_F(DmRepositoryTest, PayloadsThatEndEarly)
{
    // No device row id: the handling fails before anything is decrypted, stored or acknowledged.
    try {
        // SetUp removed rowIdKey, so the call throws StateError before any decryption, storage or
        // acknowledgement.
        awaitTask(dm->handleSocketPayload(payload("a", { envelope(1, myRowId) })));
        ADD_FAILURE() << "did not fail";
    } catch (const StateError &error) {
        EXPECT_EQ(
            error.message(), QString::fromUtf8("Signal device not registered \xE2\x80\x94 call initialise() first"));
    }

    Preferences::setInt(rowIdKey, myRowId);
    struct Case {
        const char *name;
        json data;
        bool fails;
    };
    // Missing or unusable fields end the handling quietly, while a message or envelopes of the
    // wrong JSON type throws FormatError.
    const Case cases[] = {
        { "chat id that is no number", with(payload("b", { envelope(2, myRowId) }), "chat_id", "abc"), false },
        { "null chat id", with(payload("c", { envelope(3, myRowId) }), "chat_id", nullptr), false },
        { "no message",
            [] {
                json p = payload("d", { envelope(4, myRowId) });
                p.erase("message");
                return p;
            }(),
            false },
        { "no envelopes",
            [] {
                json p = payload("e", json::array());
                p.erase("envelopes");
                return p;
            }(),
            false },
        { "empty envelopes", payload("f", json::array()), false },
        { "no envelope for this device", payload("g", { envelope(5, 8), envelope(6, "8") }), false },
        { "message that is a list", with(payload("h", { envelope(7, myRowId) }), "message", json::array()), true },
        { "envelopes that are an object", with(payload("i", json::array()), "envelopes", json::object()), true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool failed = false;
        try {
            awaitTask(dm->handleSocketPayload(c.data));
        } catch (const FormatError &) {
            failed = true;
        }
        EXPECT_EQ(failed, c.fails);
    }
    // No case, whether it failed or ended quietly, acknowledged or stored anything.
    EXPECT_TRUE(acknowledged().isEmpty());
    EXPECT_EQ(awaitTask(db->getMessages(QStringLiteral("40"))).size(), 0);

    // A chat id given as text is read.
    LogCapture log;
    // Envelope 8 carries the default body that does not decrypt, so the single log line shows the
    // chat id given as text was accepted and the envelope reached decryption.
    awaitTask(dm->handleSocketPayload(with(payload("j", { envelope(8, myRowId) }), "chat_id", "40")));
    EXPECT_EQ(
        log.linesStartingWith(QStringLiteral("DmRepository: dropped an envelope that did not decrypt")).size(), 1);
}

TEST_F(DmRepositoryTest, SendingStoresTheServerCopyWithoutRaisingTheUnreadCount)
{
    // Starting with 2 unread shows that storing one's own sent message leaves the count as it is.
    awaitTask(db->updateChatLastMessage(QStringLiteral("40"), QStringLiteral("earlier"), DateTime::now(), 2));
    const QString text = QString(150, QLatin1Char('t'));
    backend->reply("POST", QStringLiteral("/messages"), 201,
        json { { "data", with(with(messageJson("s1", "40"), "content", text.toStdString()), "sender_id", 5) } });

    const Message sent = awaitTask(dm->sendText(40, text, 5));
    EXPECT_EQ(sent.id, QStringLiteral("s1"));
    const RecordedRequest request = backend->lastRequest();
    EXPECT_EQ(request.path, QStringLiteral("/messages"));
    EXPECT_EQ(request.body.at("chat_id"), "40");
    EXPECT_EQ(request.body.at("sender_id"), 5);
    EXPECT_EQ(request.body.at("content"), text.toStdString());
    EXPECT_EQ(request.body.at("type"), "text");
    // The client sends an empty id, and the stored message takes the id "s1" from the server's
    // reply.
    EXPECT_EQ(request.body.at("id"), "");
    EXPECT_EQ(stored(QStringLiteral("s1"))->content, text);
    EXPECT_EQ(chat().lastMessage, text.left(100) + QChar(0x2026));
    EXPECT_EQ(chat().unreadCount, 2);

    // A refusal reaches the caller and changes nothing.
    backend->reply("POST", QStringLiteral("/messages"), 403, json { { "error", "blocked" } });
    // A 403 reaches the caller as HttpError, and the preview still shows the previous send.
    EXPECT_THROW(awaitTask(dm->sendText(40, QStringLiteral("no"), 5)), HttpError);
    EXPECT_EQ(chat().lastMessage, text.left(100) + QChar(0x2026));
}

} // namespace
} // namespace moxil::test
