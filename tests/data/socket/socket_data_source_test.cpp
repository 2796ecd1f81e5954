// The real-time link against FakeBackend's web socket on loopback, with the token in the real keyring.

#include "data/datasources/socket/socket_data_source.h"

#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "support/backend_test.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTest>
#include <QWebSocket>
#include <QUrlQuery>

#include <algorithm>
#include <chrono>
#include <vector>

namespace moxil::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Upper bound for every wait in this file; a wait whose condition already holds returns at once.
constexpr int timeoutMs = 5000;

// Collects the debug log while alive.
class LogCapture {
public:
    // The line list is static and shared, so constructing a capture clears whatever an earlier one
    // collected; the destructor puts back the handler that was active before.
    LogCapture() : m_previous(qInstallMessageHandler(&LogCapture::handle)) { s_lines.clear(); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }

    static const QStringList &lines() { return s_lines; }
    static qsizetype countStartingWith(const QString &prefix)
    {
        return std::count_if(s_lines.cbegin(), s_lines.cend(),
                             [&prefix](const QString &line) { return line.startsWith(prefix); });
    }

private:
    // Type and context are ignored: every message that passes the logging filter is kept as plain
    // text.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { s_lines.append(message); }

    // Static because qInstallMessageHandler takes a plain function pointer, which cannot carry an
    // instance.
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

// A loopback port nobody listens on: connections to it are refused at once.
quint16 closedPort()
{
    // Port 0 makes the system pick a free port. Closing the server releases it, so connections to
    // it are refused until something else binds it.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Each case maps an API base and a token to the socket URL. http becomes ws and https becomes wss.
// A path such as /api gains /socket.io, and one already ending in /socket.io is kept. Query items
// already present stay ahead of the token, and URLs inside them are not rewritten.
TEST(SocketAddressTest, DerivesTheAddressFromTheApiBase)
{
    struct Case {
        const char *base;
        const char *token;
        const char *expected;
    };
    const Case cases[] = {
        {"https://api.moxil.app/api", "abc", "wss://api.moxil.app/api/socket.io?token=abc"},
        {"http://127.0.0.1:8080/api", "abc", "ws://127.0.0.1:8080/api/socket.io?token=abc"},
        {"https://api.moxil.app/socket.io", "abc", "wss://api.moxil.app/socket.io?token=abc"},
        {"https://api.moxil.app/api/socket.io", "abc", "wss://api.moxil.app/api/socket.io?token=abc"},
        {"https://h.example/api/v2/api", "abc", "wss://h.example/api/socket.io/v2/api/socket.io?token=abc"},
        {"https://h.example/api?region=eu", "abc", "wss://h.example/api/socket.io?region=eu&token=abc"},
        {"http://h.example/api?next=http://x.example/api", "abc",
         "ws://h.example/api/socket.io?next=http://x.example/api&token=abc"},
        {"https://h.example/api", "a+b/c=d&e f%", "wss://h.example/api/socket.io?token=a%2Bb%2Fc%3Dd%26e%20f%25"},
    };
    // SCOPED_TRACE labels any failure inside this iteration with its base URL.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.base);
        const QUrl url = SocketDataSource::socketUrl(QString::fromLatin1(c.base), QString::fromLatin1(c.token));
        // Comparing the fully encoded form checks the bytes actually sent. In the last case + / =
        // & space and % are all percent-encoded, so the server cannot read + as a space or & as a
        // new item.
        EXPECT_EQ(url.toString(QUrl::FullyEncoded).toStdString(), c.expected);
        // The server reads back exactly the token that was stored.
        EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded),
                  QString::fromLatin1(c.token));
    }
}

TEST(SocketAddressTest, TheLoggedAddressHasNoToken)
{
    // The address used for logging is the socket URL without the token item; other items such as
    // region stay.
    EXPECT_EQ(SocketDataSource::socketAddress(QStringLiteral("https://h.example/api?region=eu")).toString(),
              QStringLiteral("wss://h.example/api/socket.io?region=eu"));
}

// Runs a real SocketDataSource against the fake backend's socket. The fixture records every
// reconnect delay the link asks for and every event it emits.
class SocketDataSourceTest : public BackendTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so that `backend` exists before the account is looked up.
        BackendTest::SetUp();
        aliceId = backend->accountByEmail(QString::fromLatin1(FakeBackend::knownEmail))->id;
        api = std::make_unique<ApiDataSource>(std::make_shared<HttpClient>());
        source = makeSource();
    }

    void TearDown() override
    {
        // Torn down in reverse order of SetUp: the link, built from *api, goes before api, and
        // both go before the backend.
        source.reset();
        api.reset();
        BackendTest::TearDown();
    }

    std::unique_ptr<SocketDataSource> makeSource()
    {
        auto made = std::make_unique<SocketDataSource>(*api);
        // The reconnect delay the link asks for is recorded, but the timer really waits
        // `interval`. The default of one hour keeps a scheduled reconnect from firing during a
        // test, while 0ms makes it fire at once.
        made->setReconnectInterval([this](int seconds) {
            delays.append(seconds);
            return interval;
        });
        // The link itself is the context object, so the connection ends with it; every link made
        // here appends to the same `received`.
        QObject::connect(made.get(), &SocketDataSource::events, made.get(),
                         [this](const json &event) { received.push_back(event); });
        return made;
    }

    void signIn(qint64 userId)
    {
        // The token is issued by the backend and stored where the link reads it on each connect().
        token = backend->issueToken(userId);
        storeToken(token);
    }

    // The API base comes from this environment variable, so changing it redirects the next
    // connection attempt.
    void useBaseUrl(const QString &url) { qputenv("MOXIL_API_BASE_URL", url.toUtf8()); }

    // The frames the backend received, parsed.
    std::vector<json> sentFrames() const
    {
        std::vector<json> frames;
        for (const FakeBackend::SocketFrame &frame : backend->socketFrames())
            frames.push_back(frame.json);
        return frames;
    }

    // socketFrames() accumulates every frame the backend received until clearSocketFrames(), so
    // the wait is for at least `count`.
    bool waitForFrames(qsizetype count)
    {
        return QTest::qWaitFor([&] { return backend->socketFrames().size() >= count; }, timeoutMs);
    }

    bool connectAndWait(SocketDataSource &link)
    {
        // connect() returns before the socket opens, so the open is awaited by polling.
        link.connect();
        return QTest::qWaitFor([&] { return link.isConnected(); }, timeoutMs);
    }

    qint64 aliceId = 0;
    QString token;
    std::unique_ptr<ApiDataSource> api;
    std::unique_ptr<SocketDataSource> source;
    QList<int> delays;                          // every reconnect delay scheduled, in seconds
    std::chrono::milliseconds interval = 1h;    // how long the reconnect timer really waits
    // Events from `source` and from any other link made by makeSource(), in the order they arrive.
    std::vector<json> received;
};

TEST_F(SocketDataSourceTest, OpensWithTheStoredTokenAndNeverLogsIt)
{
    LogCapture log;
    signIn(aliceId);
    ASSERT_TRUE(connectAndWait(*source));
    // The server's count of open sockets can lag the client seeing itself connected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend->openSocketCount() == 1; }, timeoutMs));

    ASSERT_EQ(backend->socketRequests().size(), 1);
    const QUrl request = backend->socketRequests().constFirst();
    EXPECT_EQ(request.path(), QStringLiteral("/api/socket.io"));
    EXPECT_EQ(QUrlQuery(request).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), token);

    // The expected log line has no query at all, so the token cannot appear in it.
    const QString address = QStringLiteral("ws://127.0.0.1:%1/api/socket.io").arg(backend->port());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Connecting to WebSocket: ") + address))
        << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Connected to WebSocket")));
    // No captured line may contain the token anywhere, not just in the address line.
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(token)) << line.toStdString();
    EXPECT_FALSE(source->isConnecting());
    EXPECT_FALSE(source->isReconnectPending());
}

TEST_F(SocketDataSourceTest, WithoutATokenNothingConnectsAndNothingRetries)
{
    // Both a missing token entry and an empty stored token must leave the link idle.
    for (const bool emptyToken : {false, true}) {
        SCOPED_TRACE(emptyToken ? "empty token" : "no token");
        if (emptyToken)
            storeToken(QString());
        source->connect();
        // connect() marks the link as connecting at once, before the token has been read.
        EXPECT_TRUE(source->isConnecting());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !source->isConnecting(); }, timeoutMs));
        ASSERT_TRUE(settled());
        EXPECT_FALSE(source->isConnected());
        EXPECT_FALSE(source->isReconnectPending());
        // No delay was asked for and no upgrade request reached the server, so a missing token
        // schedules no retry.
        EXPECT_TRUE(delays.isEmpty());
        EXPECT_TRUE(backend->socketRequests().isEmpty());
    }

    // Idle, not stopped: the next connect() tries again and finds the token now stored.
    signIn(aliceId);
    EXPECT_TRUE(connectAndWait(*source));
}

// registerUser and joinChat are remembered while disconnected and sent on open, the user before
// the room.
TEST_F(SocketDataSourceTest, RegistersThenJoinsOnEveryOpen)
{
    signIn(aliceId);
    source->registerUser(aliceId);
    source->joinChat(QStringLiteral("42")); // while disconnected: sends nothing now
    ASSERT_TRUE(connectAndWait(*source));
    ASSERT_TRUE(waitForFrames(2));

    const QList<FakeBackend::SocketFrame> &frames = backend->socketFrames();
    // Exact text pins the key names user_id and chatId and the field order of each frame.
    EXPECT_EQ(frames[0].text, QStringLiteral(R"({"type":"register_user","data":{"user_id":%1}})").arg(aliceId));
    EXPECT_EQ(frames[1].text, QStringLiteral(R"({"type":"join_chat","data":{"chatId":"42"}})"));
    // The backend attributes the frame to the user whose token opened the socket.
    EXPECT_EQ(frames[0].userId, aliceId);

    // While connected both go out at once.
    source->joinChat(QStringLiteral("43"));
    // Registering again while connected sends the frame again; nothing is deduplicated.
    source->registerUser(aliceId);
    ASSERT_TRUE(waitForFrames(4));
    EXPECT_EQ(sentFrames()[2], json({{"type", "join_chat"}, {"data", {{"chatId", "43"}}}}));
    EXPECT_EQ(sentFrames()[3], json({{"type", "register_user"}, {"data", {{"user_id", aliceId}}}}));
}

TEST_F(SocketDataSourceTest, LeaveChatTakesTheGivenChatOrTheCurrentRoom)
{
    signIn(aliceId);
    ASSERT_TRUE(connectAndWait(*source));
    source->joinChat(QStringLiteral("5"));
    // Leaving a chat other than the current room sends a leave for that id only.
    source->leaveChat(QStringLiteral("7")); // another chat: the current room stays
    source->leaveChat();                    // the current room
    source->leaveChat();                    // no chat, no room: nothing
    source->joinChat(QStringLiteral("9"));
    ASSERT_TRUE(waitForFrames(4));
    ASSERT_TRUE(settled());

    const auto frame = [](const char *type, const char *chat) {
        return json({{"type", type}, {"data", {{"chatId", chat}}}});
    };
    // The whole list is compared, so a fifth frame from the last, empty leaveChat() would fail it.
    EXPECT_EQ(sentFrames(), (std::vector<json>{frame("join_chat", "5"), frame("leave_chat", "7"),
                                               frame("leave_chat", "5"), frame("join_chat", "9")}));
}

TEST_F(SocketDataSourceTest, PublishesDecodableFramesAndDropsTheRest)
{
    LogCapture log;
    signIn(aliceId);
    ASSERT_TRUE(connectAndWait(*source));
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend->openSocketCount() == 1; }, timeoutMs));

    // Nested arrays, null, a boolean and a float check that decoding keeps every JSON type intact.
    const json nested = {{"message", {{"id", 7}, {"meta", {{"k", {1, {{"x", true}}, nullptr}}}}, {"price", 5.0}}}};
    // Four frames must be refused: text that is not JSON, an array instead of an object, nesting
    // too deep, and a numeric type. Each logs one "Error handling message: " line.
    backend->pushFrame(QStringLiteral("not json"));
    backend->pushFrame(QStringLiteral("[1, 2]"));
    // Nested far beyond any real payload: refused, not a stack overflow.
    const int depth = 70000;
    backend->pushFrame(QStringLiteral("{\"type\": \"deep\", \"data\": ") + QString(depth, QLatin1Char('['))
                       + QString(depth, QLatin1Char(']')) + QStringLiteral("}"));
    backend->pushJson({{"type", 5}, {"data", json::object()}});
    // A frame without a type key is still published, while one whose type is not a string was
    // refused.
    backend->pushJson({{"data", {{"a", 1}}}});
    backend->pushJson({{"type", "new_message"}, {"data", nested}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, timeoutMs));

    EXPECT_FALSE(received[0].contains("type"));
    EXPECT_EQ(received[0], json({{"data", {{"a", 1}}}}));
    EXPECT_EQ(received[1], json({{"type", "new_message"}, {"data", nested}}));
    EXPECT_TRUE(received[1]["data"]["message"]["meta"]["k"][1]["x"].get<bool>());
    // 5.0 stays a float rather than turning into the integer 5.
    EXPECT_TRUE(received[1]["data"]["message"]["price"].is_number_float());
    EXPECT_EQ(log.countStartingWith(QStringLiteral("Error handling message: ")), 4);
    // The log line names only the frame's type, not its data.
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Received WebSocket message: type=new_message")));

    // The link stayed open and keeps delivering.
    EXPECT_TRUE(source->isConnected());
    EXPECT_EQ(backend->openSocketCount(), 1);
    EXPECT_TRUE(delays.isEmpty());
    backend->pushJson({{"type", "balance_update"}, {"data", {{"balance", 10}}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 3; }, timeoutMs));
    EXPECT_EQ(received[2]["type"], "balance_update");
}

TEST_F(SocketDataSourceTest, ListenersHearAFrameAfterItsHandlingHasReturned)
{
    signIn(aliceId);
    ASSERT_TRUE(connectAndWait(*source));
    // findChild returns the QWebSocket that the source holds as a child; the test hooks into its
    // signal directly.
    auto *link = source->findChild<QWebSocket *>();
    ASSERT_NE(link, nullptr);

    // Connected after the source's own handler, so this runs once that handler has returned.
    bool frameHandled = false;
    // Qt runs slots in connection order, so this one, connected after the source's own handler,
    // runs once that handler returns. If `events` were emitted inside the handler, frameHandled
    // would still be false when heard.
    QObject::connect(link, &QWebSocket::textMessageReceived, source.get(), [&] { frameHandled = true; });
    std::vector<bool> handledWhenHeard;
    QObject::connect(source.get(), &SocketDataSource::events, source.get(),
                     [&](const json &) { handledWhenHeard.push_back(frameHandled); });

    backend->pushJson({{"type", "balance_update"}, {"data", {{"balance", 3}}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, timeoutMs));
    ASSERT_EQ(handledWhenHeard.size(), 1u);
    EXPECT_TRUE(handledWhenHeard[0]) << "the listener ran inside the frame's handling";
    EXPECT_EQ(received[0]["data"]["balance"], 3);
}

TEST_F(SocketDataSourceTest, BacksOffAfterALostConnectionAndStartsOverAfterAnOpen)
{
    signIn(aliceId);
    ASSERT_TRUE(connectAndWait(*source));

    // With the base pointing at a refused port, every attempt after the drop fails at once.
    useBaseUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(closedPort()));
    backend->dropSocketConnections();
    ASSERT_TRUE(QTest::qWaitFor([&] { return delays.size() == 1; }, timeoutMs));
    while (delays.size() < 6) {
        const qsizetype before = delays.size();
        // With a reconnect pending, connect() tries immediately instead of waiting out the
        // hour-long timer, and each refusal asks for the next delay.
        source->connect(); // while waiting: an attempt at once, which is refused
        ASSERT_TRUE(QTest::qWaitFor([&] { return delays.size() == before + 1; }, timeoutMs));
    }
    // Delays double from 2 seconds and stop at 30: 16 doubled would be 32 and is capped to 30,
    // then stays at 30.
    EXPECT_EQ(delays, (QList<int>{2, 4, 8, 16, 30, 30}));
    EXPECT_TRUE(source->isReconnectPending());
    EXPECT_FALSE(source->isConnected());

    // A successful open resets the backoff, so the next loss asks for 2 seconds again.
    useBaseUrl(backend->baseUrl());
    ASSERT_TRUE(connectAndWait(*source));
    EXPECT_FALSE(source->isReconnectPending());
    backend->dropSocketConnections();
    ASSERT_TRUE(QTest::qWaitFor([&] { return delays.size() == 7; }, timeoutMs));
    EXPECT_EQ(delays.last(), 2);
}

TEST_F(SocketDataSourceTest, ComesBackByItselfWhenTheServerDropsTheLink)
{
    // The timer fires at once, while `delays` still records the 2 seconds asked for.
    interval = 0ms;
    int opens = 0;
    QObject::connect(source.get(), &SocketDataSource::connected, source.get(), [&opens] { ++opens; });
    signIn(aliceId);
    source->registerUser(aliceId);
    source->joinChat(QStringLiteral("42"));
    ASSERT_TRUE(connectAndWait(*source));
    ASSERT_TRUE(waitForFrames(2));
    EXPECT_EQ(opens, 1);

    // The server either closes the socket cleanly or aborts it; `opens` counts across both passes,
    // going from 1 to 2, then to 3.
    for (const bool abort : {false, true}) {
        SCOPED_TRACE(abort ? "aborted" : "closed");
        backend->clearSocketFrames();
        const qsizetype scheduled = delays.size();
        backend->dropSocketConnections(abort);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Recovery means one open socket again, the link connected, and both the register
                // and the join frames sent anew.
                return backend->openSocketCount() == 1 && source->isConnected() && backend->socketFrames().size() == 2;
            },
            timeoutMs));
        // One delay of 2 seconds per drop: the open before it reset the backoff.
        EXPECT_EQ(delays.mid(scheduled), QList<int>{2});
        EXPECT_EQ(opens, abort ? 3 : 2);
        EXPECT_EQ(sentFrames()[0]["type"], "register_user");
        EXPECT_EQ(sentFrames()[1], json({{"type", "join_chat"}, {"data", {{"chatId", "42"}}}}));

        // The reopened link keeps delivering pushed frames.
        const std::size_t before = received.size();
        backend->pushJson({{"type", "new_message"}, {"data", {{"id", 1}}}});
        ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == before + 1; }, timeoutMs));
    }
}

TEST_F(SocketDataSourceTest, DisconnectStopsReconnecting)
{
    LogCapture log;
    interval = 0ms;
    signIn(aliceId);
    ASSERT_TRUE(connectAndWait(*source));
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend->openSocketCount() == 1; }, timeoutMs));

    // isConnected() is false as soon as disconnect() returns, before the server has seen the
    // close.
    source->disconnect();
    EXPECT_FALSE(source->isConnected());
    // The server sees the close; the end of the stream that follows schedules nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend->openSocketCount() == 0; }, timeoutMs));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(delays.isEmpty());
    EXPECT_FALSE(source->isReconnectPending());
    // Neither a delay nor a scheduling log line appears, so disconnect() also stops the reconnect
    // logic.
    EXPECT_EQ(log.countStartingWith(QStringLiteral("Scheduling WebSocket reconnect")), 0);
    // The single upgrade request shows no reconnect attempt reached the server.
    EXPECT_EQ(backend->socketRequests().size(), 1);

    // The user and the room survive a disconnect and go out on the next open.
    source->registerUser(aliceId);
    ASSERT_TRUE(connectAndWait(*source));
    ASSERT_TRUE(waitForFrames(1));
    EXPECT_EQ(sentFrames()[0]["type"], "register_user");
}

TEST_F(SocketDataSourceTest, AnAttemptOverlappedByDisconnectLeavesNothingOpen)
{
    signIn(aliceId);

    // Disconnected while the token is read: that attempt opens nothing; a new connect() opens one link only.
    source->connect();
    // disconnect() lands while the first attempt is still reading the token; that attempt must
    // then open nothing.
    source->disconnect();
    source->connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return source->isConnected(); }, timeoutMs));
    ASSERT_TRUE(settled());
    // One upgrade request in total proves the abandoned attempt never reached the server.
    EXPECT_EQ(backend->socketRequests().size(), 1);
    EXPECT_EQ(backend->openSocketCount(), 1);

    // Disconnected while the server accepts the upgrade: the connection does not stay open.
    source->disconnect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend->openSocketCount() == 0; }, timeoutMs));
    // The wait below ends once the upgrade request has arrived, and disconnect() follows at once,
    // while the server is still accepting it.
    source->connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend->socketRequests().size() == 2; }, timeoutMs));
    source->disconnect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend->openSocketCount() == 0; }, timeoutMs));
    ASSERT_TRUE(settled());
    // The count is checked again once everything is quiet, so a socket reopened late would show
    // up.
    EXPECT_EQ(backend->openSocketCount(), 0);
    EXPECT_FALSE(source->isConnected());
    EXPECT_TRUE(delays.isEmpty());
}

TEST_F(SocketDataSourceTest, ARefusedTokenIsKeptAndRetried)
{
    // An unknown token containing characters that must be percent-encoded, so the server also has
    // to decode it to refuse it.
    const QString unknown = QStringLiteral("a+b/c=d&e f");
    storeToken(unknown);
    source->connect();
    // A refused token counts as a failed attempt and schedules a reconnect.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delays.size() == 1; }, timeoutMs));

    ASSERT_EQ(backend->socketRequests().size(), 1);
    EXPECT_EQ(QUrlQuery(backend->socketRequests().constFirst()).queryItemValue(QStringLiteral("token"),
                                                                              QUrl::FullyDecoded),
              unknown);
    EXPECT_EQ(backend->openSocketCount(), 0);
    EXPECT_TRUE(source->isReconnectPending());
    // The refused token stays in the keyring for the next attempt.
    EXPECT_EQ(storedToken(), unknown);
}

TEST_F(SocketDataSourceTest, AFramePushedToOneUserReachesOnlyThatUser)
{
    const qint64 bobId = backend->addAccount(QStringLiteral("bob@example.com"), QStringLiteral("pw"),
                                             QStringLiteral("Bob")).id;
    signIn(aliceId);
    ASSERT_TRUE(connectAndWait(*source));
    // Made by makeSource(), so Bob's events land in the same `received` and his delays in the same
    // list.
    std::unique_ptr<SocketDataSource> bobLink = makeSource();
    // The stored token is now Bob's; Alice's link already opened with hers and keeps her identity
    // on the server.
    signIn(bobId);
    ASSERT_TRUE(connectAndWait(*bobLink));
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend->openSocketCount() == 2; }, timeoutMs));

    // pushJsonTo reaches only Bob's socket and pushJson reaches every open socket: Bob gets "bob"
    // and "all", Alice gets "all", three in total.
    backend->pushJsonTo(bobId, {{"type", "new_notification"}, {"data", {{"to", "bob"}}}});
    backend->pushJson({{"type", "point_created"}, {"data", {{"to", "all"}}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 3; }, timeoutMs));
    ASSERT_TRUE(settled());
    // Each link delivers its own frames in order; collected together here.
    std::vector<std::string> targets;
    for (const json &event : received)
        targets.push_back(event["data"]["to"].get<std::string>());
    // The two links deliver independently and their interleaving is not fixed, so the targets are
    // sorted before comparing.
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<std::string>{"all", "all", "bob"}));
    bobLink.reset();
}

// Real-time frames are diagnostics: a normal run writes nothing of them, nor of the link's other comings and
// goings. Switching the socket category's debug lines on (QT_LOGGING_RULES="moxil.socket.debug=true" sets the
// same rule) writes each frame under that category.
TEST_F(SocketDataSourceTest, FramesAreWrittenOnlyWhenTheSocketCategoryIsSwitchedOn)
{
    // Type and category are kept so that debug lines of the socket category can be told apart from
    // the rest.
    struct Line {
        QtMsgType type;
        QString category;
        QString text;
    };
    // Static because the handler must be a captureless lambda to convert to QtMessageHandler.
    static QList<Line> lines;
    lines.clear();
    // The destructor runs even when an ASSERT returns early, putting back the handler and the
    // filter rules for later tests.
    struct Restore {
        QtMessageHandler previous;
        ~Restore()
        {
            qInstallMessageHandler(previous);
            // As the test programs run: every category's debug lines on.
            QLoggingCategory::setFilterRules(QStringLiteral("moxil.*.debug=true"));
        }
    } restore{qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        // The context may carry no category; such lines are kept with an empty one.
        lines.append({type, QString::fromLatin1(context.category ? context.category : ""), text});
    })};
    // The rules a normal run starts with: none.
    QLoggingCategory::setFilterRules(QString());

    signIn(aliceId);
    ASSERT_TRUE(connectAndWait(*source));
    backend->pushJson({{"type", "new_message"}, {"data", {{"n", 1}}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, timeoutMs));
    // Marks where the lines written after the socket category is switched on begin.
    const qsizetype quiet = lines.size();
    // With no rules set, no line of any category may arrive at debug level.
    for (const Line &line : lines)
        EXPECT_NE(line.type, QtDebugMsg) << line.category.toStdString() << ": " << line.text.toStdString();

    // Only the socket category's debug lines are switched on.
    QLoggingCategory::setFilterRules(QStringLiteral("moxil.socket.debug=true"));
    backend->pushJson({{"type", "new_message"}, {"data", {{"n", 2}}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, timeoutMs));
    const QList<Line> switchedOn = lines.mid(quiet);
    EXPECT_TRUE(std::any_of(switchedOn.begin(), switchedOn.end(), [](const Line &line) {
        return line.type == QtDebugMsg && line.category == QStringLiteral("moxil.socket")
            && line.text == QStringLiteral("Received WebSocket message: type=new_message");
    }));
}

} // namespace
} // namespace moxil::test
