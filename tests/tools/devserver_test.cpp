// moxil-devserver as a program: started on a free port, it signs the demo account in and answers the client's
// own operations (the real ApiDataSource) with its demo data, and draws map tiles.

#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/auth_exceptions.h"
#include "data/datasources/remote/reply_forms.h"

#include "core/utils/errors.h"
#include "devserver_fixture.h"
#include "support/test_stores.h"
#include "support/wait.h"

#include <QDateTime>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTimer>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

namespace moxil {
namespace {

using test::awaitTask;

// The demo account's sign-in; the socket test below also signs other demo people in with this same
// password, using their own addresses.
const QString demoEmail = QStringLiteral("demo@moxil.app");
const QString demoPassword = QStringLiteral("moxil-demo");

// Each test runs its own copy of the program and a client whose token store starts empty. The
// server is stopped, and its base URL cleared, in TearDown. Tests that need a different start call
// stop() and then start() with other options.
class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Preferences go to a temporary place before any client code reads them, so no test sees
        // settings left by another.
        test::useTemporaryPreferences();
        // A new in-memory secure store for each test. This is why a test that never signs in sends
        // its requests without a token.
        SecureStore::setInstance(std::make_shared<test::MemorySecureStore>());
        // Port 0 lets the program pick a free port; start() reads back the port it actually uses.
        start(0);
    }

    void TearDown() override
    {
        // The variable is cleared before the process stops, so the next test's start() sets the
        // address of its own server.
        qunsetenv("MOXIL_API_BASE_URL");
        stop();
    }

    // Starts the program on `requested` (0: a free port) and points the client at the port it reports.
    void start(quint16 requested, const QStringList &options = {})
    {
        // startDevServer gives back the port the program reports, or 0 when it did not come up. An
        // ASSERT here leaves only this helper, not the calling test, which is why a test that
        // restarts the server checks HasFatalFailure().
        port = test::startDevServer(
            server, QStringList { QStringLiteral("--port"), QString::number(requested) } + options);
        ASSERT_NE(port, 0);
        // The client takes its API root from this variable, so it must be set before the first
        // request. Tiles and the socket live on the same port: tiles outside /api, the socket
        // under it.
        qputenv("MOXIL_API_BASE_URL", QStringLiteral("http://127.0.0.1:%1/api").arg(port).toUtf8());
    }

    void stop() { test::stopDevServer(server); }

    // awaitTask throws on a failed login, which fails the calling test at this point.
    void signIn() { awaitTask(api.login(demoEmail, demoPassword)); }

    // A GET outside the API, as the map's tile layer makes it.
    std::pair<int, QByteArray> fetch(const QString &path)
    {
        // A manager for each call; the reply it creates is its child and must not outlive it.
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
        request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Moxil tests"));
        QNetworkReply *reply = manager.get(request);
        // The local event loop blocks until the reply finishes. A refused connection also ends in
        // finished, with no HTTP status.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // An invalid attribute converts to 0, so 0 stands for "no HTTP answer at all" rather than
        // a status code.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        // The content type goes into a member because the returned pair carries only the status
        // and the body. A test reads it right after fetch().
        contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        // deleteLater rather than delete, since the reply is still inside its own signal handling
        // when finished has just fired.
        reply->deleteLater();
        return { status, body };
    }

    QProcess server;
    quint16 port = 0;
    // Written by every fetch(); holds the last reply's Content-Type.
    QString contentType;
    // The client under test. After a login it holds that account's token, so a later login
    // replaces whose requests these are.
    ApiDataSource api { std::make_shared<HttpClient>() };
};

TEST_F(DevServerTest, DemoAccountSignsInWithATokenAndTheDemoUser)
{
    // The login answer is the raw JSON; its token must pass the client's own token check and be
    // what getToken() returns afterwards.
    const nlohmann::json data = awaitTask(api.login(demoEmail, demoPassword));
    ASSERT_TRUE(data["token"].is_string());
    const QString token = QString::fromStdString(data["token"].get<std::string>());
    EXPECT_TRUE(ApiDataSource::_isValidToken(token));
    EXPECT_EQ(awaitTask(api.getToken()), token);

    const User user = awaitTask(api.getCurrentUser());
    EXPECT_EQ(user.email, demoEmail);
    EXPECT_EQ(user.name, QStringLiteral("Demo User"));
    EXPECT_TRUE(user.emailVerified); // no "confirm your e-mail" dialogs in the demo

    // A separate client, so the failed login cannot change the token api already holds. The wrong
    // password must come back as the client's credentials exception, not as a plain HTTP error.
    EXPECT_THROW(awaitTask(ApiDataSource(std::make_shared<HttpClient>()).login(demoEmail, QStringLiteral("wrong"))),
        InvalidCredentialsException);
}

TEST_F(DevServerTest, AStartWithAStoredTokenKeepsItsSessionAndTheDevice)
{
    // Signing in creates this device's session; the refreshes below stand for later starts of the
    // app.
    signIn();
    // Each later start of the program renews the stored token; the device stays one session.
    for (int start = 0; start < 3; ++start)
        awaitTask(api.refresh());
    const nlohmann::json sessions = awaitTask(api.getSessions());
    ASSERT_TRUE(sessions.is_array());
    // What the client sends about this device; the server's current session must have stored the
    // same os and app version.
    const nlohmann::json sent = ApiDataSource::_getDeviceInfo();
    int own = 0;
    for (const nlohmann::json &session : sessions) {
        if (!session.value("is_current", false))
            continue;
        ++own;
        EXPECT_EQ(session.value("os", std::string()), sent["os"].get<std::string>());
        EXPECT_EQ(session.value("app_version", std::string()), sent["app_version"].get<std::string>());
    }
    // Exactly one current session, however many refreshes ran; the dump shows the whole list if
    // not.
    EXPECT_EQ(own, 1) << sessions.dump();
    // Beside it only the demo's other devices: no session of this device that is not the current one.
    for (const nlohmann::json &session : sessions) {
        if (!session.value("is_current", false)) {
            // Any session besides the current one must have an id of at least 9000. That is the
            // range the check treats as the demo's other devices, so a second session of this
            // device would show here.
            EXPECT_GE(session.value("id", 0), 9000) << session.dump();
        }
    }
}

TEST_F(DevServerTest, RequestsWithoutATokenAreRefused)
{
    // No signIn here, and the secure store is new, so the request goes out without a token. Any
    // other exception type than HttpError makes the test fail with an error.
    try {
        awaitTask(api.getUserChats());
        FAIL() << "the chat list answered without a token";
    } catch (const HttpError &error) {
        EXPECT_EQ(error.statusCode(), 401);
    }
}

TEST_F(DevServerTest, ChatListHoldsGroupChatsAndADirectChatWithTheirLook)
{
    signIn();
    const QList<Chat> chats = awaitTask(api.getUserChats());
    // Group chats are the ones of Chat::mapType; type 4 is what this test treats as a direct chat,
    // here and below.
    const auto groups
        = std::count_if(chats.cbegin(), chats.cend(), [](const Chat &c) { return c.type == Chat::mapType; });
    const auto directs = std::count_if(chats.cbegin(), chats.cend(), [](const Chat &c) { return c.type == 4; });
    EXPECT_GE(groups, 3);
    EXPECT_LE(groups, 5);
    EXPECT_GE(directs, 1);

    // An anchored pattern must match the whole string, so "#12345" or "#1234567" fail. It is
    // static so it is compiled once for all chats.
    static const QRegularExpression colour(QRegularExpression::anchoredPattern(QStringLiteral("#[0-9A-Fa-f]{6}")));
    qint64 unread = 0;
    QSet<qint64> ids;
    for (const Chat &chat : chats) {
        SCOPED_TRACE(chat.name.toStdString());
        // Ids are collected so that a size check after the loop proves no chat appears twice.
        ids.insert(chat.id);
        EXPECT_FALSE(chat.name.isEmpty());
        EXPECT_TRUE(colour.match(chat.color).hasMatch()) << chat.color.toStdString();
        EXPECT_FALSE(chat.icon.isEmpty());
        ASSERT_TRUE(chat.lastMessage.has_value());
        EXPECT_FALSE(chat.lastMessage->isEmpty());
        EXPECT_GE(chat.unreadCount, 0);
        unread += chat.unreadCount;
        // A direct chat must name its peer and own no squares. A group chat must own squares and
        // have more than one member.
        if (chat.type == 4) {
            ASSERT_TRUE(chat.peer.has_value());
            EXPECT_FALSE(chat.peer->name.value_or(QString()).isEmpty());
            EXPECT_TRUE(chat.squares.isEmpty());
        } else {
            EXPECT_FALSE(chat.squares.isEmpty());
            EXPECT_GT(chat.memberCount, 1);
        }

        // The chat's own look-up agrees and lets the member write.
        const ChatWithActions found = awaitTask(api.getChatById(QString::number(chat.id)));
        EXPECT_EQ(found.chat.id, chat.id);
        EXPECT_TRUE(found.actions.canWrite);
        EXPECT_NE(found.actions.role, QStringLiteral("guest"));
    }
    EXPECT_EQ(ids.size(), chats.size());
    // The summed unread counts must be positive, so the list shows at least one badge.
    EXPECT_GT(unread, 0);

    // The list is ordered by the last activity, newest first.
    for (qsizetype i = 1; i < chats.size(); ++i)
        EXPECT_GE(chats[i - 1].updatedAt, chats[i].updatedAt);
}

TEST_F(DevServerTest, MessagesPageNewestFirstByIdAndByUsername)
{
    signIn();
    const QList<Chat> chats = awaitTask(api.getUserChats());
    // The first chat that has a username, so the same messages can be read both by id and by name.
    const auto group = std::find_if(chats.cbegin(), chats.cend(), [](const Chat &c) { return c.username.has_value(); });
    ASSERT_NE(group, chats.cend());
    const QString id = QString::number(group->id);

    // Offset counts messages from the newest. Offset 10 with limit 10 is the second page, which
    // must join the first without a gap in order.
    const QList<Message> first = awaitTask(api.getMessagesForChat(id, 10, 0));
    const QList<Message> second = awaitTask(api.getMessagesForChat(id, 10, 10));
    ASSERT_EQ(first.size(), 10);
    ASSERT_FALSE(second.isEmpty());
    QList<Message> both = first + second;
    for (qsizetype i = 1; i < both.size(); ++i)
        EXPECT_GE(both[i - 1].sentAt, both[i].sentAt) << i;
    for (const Message &message : both) {
        EXPECT_EQ(message.chatId, id);
        EXPECT_TRUE(message.sender.has_value());
    }
    // The chat list's last message must be the newest message of the first page.
    EXPECT_EQ(group->lastMessage, first.first().content);

    const QList<Message> byName = awaitTask(api.getMessagesForChat(*group->username, 10, 0));
    // Reading by username must give exactly the same ten messages as reading by id.
    EXPECT_EQ(byName, first);

    // A page past the end is empty.
    EXPECT_TRUE(awaitTask(api.getMessagesForChat(id, 10, 100000)).isEmpty());
}

TEST_F(DevServerTest, SentMessageBecomesTheNewestAndSyncsAfterwards)
{
    signIn();
    const QList<Chat> chats = awaitTask(api.getUserChats());
    ASSERT_FALSE(chats.isEmpty());
    // The client's clock in UTC, taken before sending; it is used both as the message time and as
    // the base of the sync cursor below.
    const DateTime before = DateTime::now().toUtc();

    Message outgoing;
    // The last chat in the list, the one with the oldest activity; the test after sending checks
    // it comes first.
    outgoing.chatId = QString::number(chats.last().id);
    outgoing.content = QStringLiteral("Hello from the dev server test");
    outgoing.sentAt = before;
    const Message stored = awaitTask(api.sendMessage(outgoing));
    EXPECT_FALSE(stored.id.isEmpty());
    EXPECT_EQ(stored.content, outgoing.content);
    EXPECT_EQ(stored.chatId, outgoing.chatId);

    // Limit 1 at offset 0 is the single newest message, which must be the one just stored.
    const QList<Message> newest = awaitTask(api.getMessagesForChat(outgoing.chatId, 1, 0));
    ASSERT_EQ(newest.size(), 1);
    EXPECT_EQ(newest.first().id, stored.id);

    // The cursor is set one second before the send. A server timestamp slightly behind the
    // client's clock still falls after it. The demo's own messages are older, so exactly one
    // message comes back.
    const nlohmann::json changes = awaitTask(api.syncSince(DateTime::fromMillis(before.toMillis() - 1000, true)));
    const QList<Message> synced = replyform::entities<Message>(changes["messages"]);
    ASSERT_EQ(synced.size(), 1) << changes["messages"].dump();
    EXPECT_EQ(synced.first().id, stored.id);
}

TEST_F(DevServerTest, SyncAnswersTheChangeSetTheSyncServiceReads)
{
    signIn();
    const QList<Chat> chats = awaitTask(api.getUserChats());
    // A cursor two days back: 48 * 3600 * 1000 = 172,800,000 ms. The LL keeps the product in 64
    // bits.
    const DateTime since = DateTime::fromMillis(QDateTime::currentMSecsSinceEpoch() - 48 * 3600 * 1000LL, true);
    const nlohmann::json changes = awaitTask(api.syncSince(since));

    ASSERT_TRUE(changes["chats"].is_array());
    ASSERT_TRUE(changes["messages"].is_array());
    ASSERT_TRUE(changes["deleted_message_ids"].is_array());
    EXPECT_TRUE(changes["balance"].is_number_integer());
    // The balance in the change set must equal the wallet's, so the sync service and the wallet
    // page agree.
    EXPECT_EQ(changes["balance"].get<qint64>(), awaitTask(api.getUserWallet()).balance);
    ASSERT_TRUE(changes["sync_at"].is_string());
    // sync_at must parse as an ISO time, since the next sync uses it as its cursor.
    EXPECT_TRUE(DateTime::parseIso(QString::fromStdString(changes["sync_at"].get<std::string>())).has_value());

    // Every chat is in the change set, the same count as the chat list.
    EXPECT_EQ(replyform::entities<Chat>(changes["chats"]).size(), chats.size());
    const QList<Message> messages = replyform::entities<Message>(changes["messages"]);
    EXPECT_GT(messages.size(), 20);
    for (const Message &message : messages)
        EXPECT_GT(message.sentAt, since);

    // A cursor of now has nothing new.
    const nlohmann::json none = awaitTask(api.syncSince(DateTime::now().toUtc()));
    EXPECT_TRUE(none["messages"].empty());
}

TEST_F(DevServerTest, MapTerritoryPointsWalletAndNotificationsAnswer)
{
    signIn();
    const QList<Chat> chats = awaitTask(api.getUserChats());
    // Any chat that owns squares; its territory is compared with the squares the chat list
    // reported.
    const auto group = std::find_if(chats.cbegin(), chats.cend(), [](const Chat &c) { return !c.squares.isEmpty(); });
    ASSERT_NE(group, chats.cend());

    const nlohmann::json territory = awaitTask(api.getTerritoryData(QString::number(group->id)));
    EXPECT_EQ(Chat::fromJson(territory["chat"]).id, group->id);
    // Same count as the list's squares; each one must be owned and drawn as a four-corner polygon.
    ASSERT_EQ(territory["squares"].size(), size_t(group->squares.size()));
    for (const auto &square : territory["squares"]) {
        EXPECT_TRUE(square["is_owned"].get<bool>());
        EXPECT_EQ(square["vertices"].size(), 4u);
    }
    EXPECT_FALSE(territory["adjacentSquares"].empty());

    // Everything around the chat's first square: the square itself is among the map's squares and chats.
    const ChatSquare &square = group->squares.first();
    // A box 0.1 degree on a side, centred on the square's reference point. For a square at 59.43,
    // 24.74 it spans 59.38 to 59.48 and 24.69 to 24.79.
    const GeoPoint northeast { square.latitude + 0.05, square.longitude + 0.05 };
    const GeoPoint southwest { square.latitude - 0.05, square.longitude - 0.05 };
    const nlohmann::json squares = awaitTask(api.getSquaresInBounds(northeast, southwest));
    EXPECT_TRUE(
        std::any_of(squares.begin(), squares.end(), [&](const nlohmann::json &s) { return s["id"] == square.id; }));
    const QList<Chat> nearby = awaitTask(api.getChatsInBounds(northeast, southwest));
    EXPECT_TRUE(std::any_of(nearby.cbegin(), nearby.cend(), [&](const Chat &c) { return c.id == group->id; }));
    const QList<Point> points = awaitTask(api.getPointsInBounds(northeast, southwest));
    EXPECT_FALSE(points.isEmpty());
    for (const Point &point : points) {
        // Only latitude is checked against the box; longitude is left unchecked.
        EXPECT_GE(point.latitude, southwest.latitude);
        EXPECT_LE(point.latitude, northeast.latitude);
    }
    // Far away there is nothing.
    EXPECT_TRUE(awaitTask(api.getPointsInBounds(GeoPoint { 1.0, 1.0 }, GeoPoint { 0.0, 0.0 })).isEmpty());

    // Favourites toggle and read back.
    const QList<Point> favourites = awaitTask(api.getFavoritePoints());
    ASSERT_FALSE(favourites.isEmpty());
    for (const Point &point : favourites)
        EXPECT_TRUE(point.isFavorited);
    // The first favourite is toggled, which turns it off. The favourite count drops by exactly
    // one, so the server keeps the change.
    const nlohmann::json toggled = awaitTask(api.togglePointFavorite(QString::number(favourites.first().id)));
    EXPECT_FALSE(toggled["is_favorited"].get<bool>());
    EXPECT_EQ(awaitTask(api.getFavoritePoints()).size(), favourites.size() - 1);

    const Wallet wallet = awaitTask(api.getUserWallet());
    EXPECT_GT(wallet.balance, 0);
    // The recent movements fall into this month or the one before.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    // Movements are read for this month and the one before, so a run early in a month still finds
    // some. addMonths(-1) in January gives December of the year before, which is why its own year
    // is passed.
    const QDate before = today.addMonths(-1);
    const QList<WalletTransaction> recent = awaitTask(api.getTransactions(today.month(), today.year()))
        + awaitTask(api.getTransactions(before.month(), before.year()));
    EXPECT_FALSE(recent.isEmpty());

    const QList<AppNotification> notifications = awaitTask(api.getNotifications());
    ASSERT_FALSE(notifications.isEmpty());
    const auto unread = std::count_if(
        notifications.cbegin(), notifications.cend(), [](const AppNotification &n) { return !n.isRead; });
    EXPECT_GT(unread, 0);
    // The server's unread count must equal the count worked out from the list.
    EXPECT_EQ(awaitTask(api.getNotificationUnreadCount()), unread);
    for (const AppNotification &notification : notifications)
        EXPECT_NE(notification.type, NotificationType::unknown);
    // After marking all notifications read, the count is 0.
    awaitTask(api.markAllNotificationsRead());
    EXPECT_EQ(awaitTask(api.getNotificationUnreadCount()), 0);
}

TEST_F(DevServerTest, ChatPagesPointsAndLookupsAnswerInTheirClientForms)
{
    signIn();
    const QList<Chat> chats = awaitTask(api.getUserChats());
    const auto group = std::find_if(chats.cbegin(), chats.cend(), [](const Chat &c) { return c.username.has_value(); });
    ASSERT_NE(group, chats.cend());
    const QString id = QString::number(group->id);

    // The member list must be complete, as long as the chat's memberCount, with each member's
    // embedded user matching its userId.
    const QList<ChatMember> members = awaitTask(api.getChatMembers(id));
    ASSERT_EQ(members.size(), group->memberCount);
    for (const ChatMember &member : members) {
        EXPECT_EQ(member.chatId, group->id);
        ASSERT_TRUE(member.user.has_value());
        EXPECT_EQ(member.user->id, member.userId);
    }
    // The leaderboard has one entry per member.
    EXPECT_EQ(awaitTask(api.getChatLeaderboard(id)).size(), size_t(members.size()));

    // Names resolve to what they name.
    const nlohmann::json resolved = awaitTask(api.resolveUsername(*group->username));
    EXPECT_EQ(resolved["entity_type"], "chat");
    const ChatMember &someone = members.last();
    // Looking up a user by name takes the "@" form, built from the last member's username.
    EXPECT_EQ(awaitTask(api.getUserIdByUsername(QStringLiteral("@") + *someone.user->username)), someone.userId);
    EXPECT_EQ(awaitTask(api.getChatByUsername(*group->username)).chat.id, group->id);

    // The chat's points come as a bare list; the events of its points and their details read.
    const QList<Point> points = awaitTask(api.getPointsByChatId(id));
    ASSERT_FALSE(points.isEmpty());
    qsizetype events = 0;
    for (const Point &point : points) {
        EXPECT_EQ(point.chatId, group->id);
        EXPECT_EQ(point.chatName, group->name);
        EXPECT_EQ(awaitTask(api.getPointById(QString::number(point.id))).id, point.id);
        events += awaitTask(api.getEventsForPoint(QString::number(point.id))).size();
    }
    EXPECT_GT(events, 0);

    // A message's place counted from the newest.
    const QList<Message> page = awaitTask(api.getMessagesForChat(id, 5, 0));
    ASSERT_EQ(page.size(), 5);
    // The fourth message of the newest page (index 3) must be reported at place 3, counting from 0
    // at the newest.
    EXPECT_EQ(awaitTask(api.getMessageContext(page[3].id, id)), 3);

    // Founding a chat: the tapped square and its neighbours, the taken ones marked.
    const ChatSquare &square = group->squares.first();
    // Checking the chat's own square gives a 3 by 3 block of nine cells around it.
    const nlohmann::json check = awaitTask(api.checkSquareAvailability(square.latitude, square.longitude));
    ASSERT_EQ(check["squares"].size(), 9u);
    qsizetype central = 0;
    for (const auto &cell : check["squares"]) {
        ASSERT_EQ(cell["vertices"].size(), 4u);
        // Coordinates must be JSON floats, not integers, as the client reads them.
        EXPECT_TRUE(cell["vertices"][0][0].is_number_float());
        if (cell["is_central"].get<bool>()) {
            ++central;
            // The central cell is the tapped square, which this chat holds, so it must be marked
            // occupied.
            EXPECT_TRUE(cell["occupied"].get<bool>());
        }
    }
    EXPECT_EQ(central, 1);

    const CheckinResult today = awaitTask(api.getDailyCheckinCount());
    // The daily count may reach the free limit but never pass it.
    EXPECT_LE(today.dailyCount, today.dailyFreeLimit);
}

// The real-time link on the server's port: a token the server issued keeps the socket open, another is
// turned away.
bool socketStaysOpen(quint16 port, const QString &token)
{
    // The same loop waits twice: first for the connection, then for a possible close.
    QWebSocket socket;
    QEventLoop loop;
    QObject::connect(&socket, &QWebSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
    // Ten seconds at most for the handshake. A server that never answers counts as not open.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/socket.io?token=%2").arg(port).arg(token)));
    loop.exec();
    // Neither connected nor still pending after the wait: the socket was refused during the
    // handshake.
    if (socket.state() != QAbstractSocket::ConnectedState)
        return false;
    QTimer::singleShot(500, &loop, &QEventLoop::quit); // a refused socket is closed at once
    loop.exec();
    return socket.state() == QAbstractSocket::ConnectedState;
}

TEST_F(DevServerTest, AFixedPortServesTheApiAndTheSocket)
{
    quint16 free = 0;
    {
        // Listening on port 0 gets a free port from the system. The probe closes it at the end of
        // this block, so the program can take it.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        free = probe.serverPort();
    }
    stop();
    start(free);
    // start() asserts inside a helper, which returns only from the helper, so the test checks for
    // a fatal failure itself.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(port, free);

    const nlohmann::json data = awaitTask(api.login(demoEmail, demoPassword));
    EXPECT_FALSE(awaitTask(api.getUserChats()).isEmpty());
    // The token the server just issued keeps the socket open; a made-up string is turned away.
    EXPECT_TRUE(socketStaysOpen(port, QString::fromStdString(data["token"].get<std::string>())));
    EXPECT_FALSE(socketStaysOpen(port, QStringLiteral("not-a-token")));
}

TEST_F(DevServerTest, AMessageFromAnotherPersonReachesTheDemoSocketAndCountsAsUnread)
{
    const nlohmann::json demo = awaitTask(api.login(demoEmail, demoPassword));
    const QList<Chat> before = awaitTask(api.getUserChats());
    // The first direct chat in the list; its peer is the person who writes below.
    const auto direct = std::find_if(before.cbegin(), before.cend(), [](const Chat &c) { return c.type == 4; });
    ASSERT_NE(direct, before.cend());
    ASSERT_TRUE(direct->peer.has_value());

    QWebSocket socket;
    QList<nlohmann::json> frames;
    QEventLoop loop;
    QObject::connect(&socket, &QWebSocket::connected, &loop, &QEventLoop::quit);
    // Each text frame is parsed as JSON and stored. The loop then stops, so the test can go on
    // after the first frame.
    QObject::connect(&socket, &QWebSocket::textMessageReceived, &loop, [&](const QString &text) {
        frames.append(nlohmann::json::parse(text.toStdString()));
        loop.quit();
    });
    // One timer for both waits below. If it has already fired, a later wait ends only when a frame
    // comes.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/socket.io?token=%2")
                         .arg(port)
                         .arg(QString::fromStdString(demo["token"].get<std::string>()))));
    loop.exec();
    // The socket must already be open under the demo token before the peer writes, or no frame
    // could reach it.
    ASSERT_EQ(socket.state(), QAbstractSocket::ConnectedState);

    // The peer of the direct chat writes (the demo people sign in with the demo password).
    awaitTask(api.login(QStringLiteral("%1@demo.moxil.app").arg(*direct->peer->username), demoPassword));
    Message outgoing;
    outgoing.chatId = QString::number(direct->id);
    outgoing.content = QStringLiteral("Are you at the market?");
    const Message stored = awaitTask(api.sendMessage(outgoing));
    EXPECT_EQ(stored.senderId, direct->peer->id);

    // The frame may have come during the send, or not yet; the loop waits only in the second case.
    if (frames.isEmpty())
        loop.exec();
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames.first()["type"], "new_message");
    // The socket's frame must carry the same message the send returned.
    EXPECT_EQ(Message::fromJson(frames.first()["data"]), stored);

    // Signing back in as the demo user, so the chat list below is seen from their side.
    awaitTask(api.login(demoEmail, demoPassword));
    const QList<Chat> after = awaitTask(api.getUserChats());
    const auto again = std::find_if(after.cbegin(), after.cend(), [&](const Chat &c) { return c.id == direct->id; });
    ASSERT_NE(again, after.cend());
    // The demo user did not read it, so the chat's unread count rises by exactly one. The chat
    // moves to the head of the list.
    EXPECT_EQ(again->unreadCount, direct->unreadCount + 1);
    EXPECT_EQ(again->lastMessage, outgoing.content);
    EXPECT_EQ(after.first().id, direct->id); // now the most recent
}

// ---- Territory, check-ins and the map's points ----

// The failure text of an operation that must fail; empty when it succeeded.
template<typename T> QString failureOf(QCoro::Task<T> task)
{
    // Success returns an empty string, so callers test isEmpty() to see a refusal.
    try {
        awaitTask(std::move(task));
    } catch (const HttpError &error) {
        const nlohmann::json &body = error.body();
        // The server's "error" text when the body is a JSON object that holds one; otherwise the
        // exception's message.
        return body.is_object() && body.contains("error") ? QString::fromStdString(body["error"].get<std::string>())
                                                          : QString::fromUtf8(error.what());
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// An invalid QDateTime when the key is missing or not a string. Qt orders an invalid time before
// every valid one, so a check like isoTime(...) > now is false for a missing time.
QDateTime isoTime(const nlohmann::json &square, const char *key)
{
    if (!square.contains(key) || !square[key].is_string())
        return {};
    // ISODateWithMs accepts times with or without milliseconds.
    return QDateTime::fromString(QString::fromStdString(square[key].get<std::string>()), Qt::ISODateWithMs);
}

// The first square of the list that satisfies `test`, or null.
const nlohmann::json *findSquare(const nlohmann::json &list, const std::function<bool(const nlohmann::json &)> &test)
{
    // The pointer points into `list`, so it is valid only while that JSON value lives and is not
    // changed.
    for (const nlohmann::json &square : list) {
        if (test(square))
            return &square;
    }
    return nullptr;
}

// The chat the demo user owns that has territory: the one whose territory the demo manages.
QString ownedTerritoryChat(ApiDataSource &api)
{
    // A chat counts only if it owns squares and the user's role in it is "owner". This costs one
    // chat look-up per chat with squares, and gives an empty string when none fits.
    for (const Chat &chat : awaitTask(api.getUserChats())) {
        if (!chat.squares.isEmpty()
            && awaitTask(api.getChatById(QString::number(chat.id))).actions.role == QLatin1String("owner"))
            return QString::number(chat.id);
    }
    return {};
}

TEST_F(DevServerTest, TerritoryHoldsEveryStateTheTerritoryScreenShows)
{
    signIn();
    const QString key = ownedTerritoryChat(api);
    ASSERT_FALSE(key.isEmpty());
    const nlohmann::json territory = awaitTask(api.getTerritoryData(key));
    const nlohmann::json &own = territory["squares"];
    const nlohmann::json &adjacent = territory["adjacentSquares"];
    const QDateTime now = QDateTime::currentDateTimeUtc();

    QSet<int> levels;
    for (const nlohmann::json &square : own) {
        // The levels of the owned squares are collected; the screen must show levels 1, 2 and 3 at
        // once.
        levels.insert(square["level"].get<int>());
        for (const char *key : { "chat_name", "chat_color", "chat_icon" })
            EXPECT_TRUE(square[key].is_string()) << key;
    }
    EXPECT_TRUE(levels.contains(1) && levels.contains(2) && levels.contains(3));

    // Days from the last check-in to now, or -1 when the square has none, so such a square never
    // passes the ">= 2" test.
    const auto lastCheckinDaysAgo = [&](const nlohmann::json &square) {
        const QDateTime at = isoTime(square, "last_checkin");
        return at.isValid() ? at.daysTo(now) : -1;
    };
    // A recent check-in (shown as a time of day): within the last day, whatever the clock says now.
    EXPECT_TRUE(findSquare(own, [&](const nlohmann::json &s) {
        const QDateTime at = isoTime(s, "last_checkin");
        // Seconds rather than days: a check-in from late yesterday is one date back but still
        // within the last 24 hours.
        return at.isValid() && at.secsTo(now) >= 0 && at.secsTo(now) < 24 * 3600;
    }));
    EXPECT_TRUE(findSquare(own, [&](const nlohmann::json &s) { return lastCheckinDaysAgo(s) >= 2; }));
    EXPECT_TRUE(findSquare(own, [&](const nlohmann::json &s) {
        // A square under attack must also say when the attack ends, and that time must lie ahead.
        return s["is_under_attack"].get<bool>() && isoTime(s, "active_attack_expires_at") > now;
    }));
    EXPECT_TRUE(findSquare(own, [&](const nlohmann::json &s) { return isoTime(s, "attack_immunity_until") > now; }));

    // Around it: free squares (some immune), foreign squares to attack, one foreign square under attack.
    for (const nlohmann::json &square : adjacent) {
        EXPECT_TRUE(square["is_adjacent"].get<bool>());
        EXPECT_FALSE(square["is_owned"].get<bool>());
        EXPECT_EQ(square["vertices"].size(), 4u);
    }
    // A free square is one whose chat_id is JSON null.
    const auto isFree = [](const nlohmann::json &s) { return s["chat_id"].is_null(); };
    EXPECT_TRUE(findSquare(
        adjacent, [&](const nlohmann::json &s) { return isFree(s) && !s.contains("attack_immunity_until"); }));
    EXPECT_TRUE(findSquare(
        adjacent, [&](const nlohmann::json &s) { return isFree(s) && isoTime(s, "attack_immunity_until") > now; }));
    const nlohmann::json *enemy
        = findSquare(adjacent, [](const nlohmann::json &s) { return s["is_attackable"].get<bool>(); });
    ASSERT_TRUE(enemy);
    // value() with a null default means a missing chat_id also reads as free, and so fails here.
    EXPECT_FALSE(enemy->value("chat_id", nlohmann::json()).is_null());
    for (const char *key : { "chat_name", "chat_color", "chat_icon" })
        EXPECT_TRUE((*enemy)[key].is_string()) << key;
    const nlohmann::json *besieged
        = findSquare(adjacent, [&](const nlohmann::json &s) { return !isFree(s) && s["is_under_attack"].get<bool>(); });
    ASSERT_TRUE(besieged);
    // A square already under attack cannot be attacked a second time.
    EXPECT_FALSE((*besieged)["is_attackable"].get<bool>()) << "an attack is running on it already";
    EXPECT_GT(isoTime(*besieged, "active_attack_expires_at"), now);
    const nlohmann::json *immuneEnemy = findSquare(
        adjacent, [&](const nlohmann::json &s) { return !isFree(s) && isoTime(s, "attack_immunity_until") > now; });
    ASSERT_TRUE(immuneEnemy);
    // An enemy square still within its immunity cannot be attacked either.
    EXPECT_FALSE((*immuneEnemy)["is_attackable"].get<bool>());
}

TEST_F(DevServerTest, TerritoryActionsChangeTheWorldAndCostTolvens)
{
    signIn();
    const QString key = ownedTerritoryChat(api);
    ASSERT_FALSE(key.isEmpty());
    const nlohmann::json before = awaitTask(api.getTerritoryData(key));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    qint64 balance = awaitTask(api.getUserWallet()).balance;

    // Adding a free neighbour: it becomes an own square of level 1.
    const nlohmann::json *free = findSquare(before["adjacentSquares"],
        [](const nlohmann::json &s) { return s["chat_id"].is_null() && !s.contains("attack_immunity_until"); });
    ASSERT_TRUE(free);
    // The free square is added by its reference point, as the screen sends it.
    awaitTask(api.addSquare(key, (*free)["latitude"].get<double>(), (*free)["longitude"].get<double>()));
    const nlohmann::json afterAdd = awaitTask(api.getTerritoryData(key));
    EXPECT_EQ(afterAdd["squares"].size(), before["squares"].size() + 1);
    EXPECT_TRUE(findSquare(afterAdd["squares"], [&](const nlohmann::json &s) {
        // The new square is found by its coordinates within 1e-9 degrees. The values are compared
        // after the round trip through JSON rather than by exact equality.
        return std::abs(s["latitude"].get<double>() - (*free)["latitude"].get<double>()) < 1e-9
            && std::abs(s["longitude"].get<double>() - (*free)["longitude"].get<double>()) < 1e-9 && s["level"] == 1;
    }));
    const qint64 afterAddBalance = awaitTask(api.getUserWallet()).balance;
    EXPECT_LT(afterAddBalance, balance);
    // Each step keeps the balance it saw, so every later "costs tolvens" check looks only at its
    // own step.
    balance = afterAddBalance;

    // An immune free square and a taken one are refused, and cost nothing.
    const nlohmann::json *immune = findSquare(afterAdd["adjacentSquares"],
        [&](const nlohmann::json &s) { return s["chat_id"].is_null() && isoTime(s, "attack_immunity_until") > now; });
    ASSERT_TRUE(immune);
    EXPECT_FALSE(
        failureOf(api.addSquare(key, (*immune)["latitude"].get<double>(), (*immune)["longitude"].get<double>()))
            .isEmpty());
    // The first owned square stands for a taken one; adding it again must fail.
    const nlohmann::json &taken = afterAdd["squares"][0];
    EXPECT_FALSE(
        failureOf(api.addSquare(key, taken["latitude"].get<double>(), taken["longitude"].get<double>())).isEmpty());
    // Refused actions must not have charged anything.
    EXPECT_EQ(awaitTask(api.getUserWallet()).balance, balance);

    // Upgrading an own square raises its level by one.
    const nlohmann::json *low
        = findSquare(afterAdd["squares"], [](const nlohmann::json &s) { return s["level"] == 1; });
    ASSERT_TRUE(low);
    const QString lowId = QString::number((*low)["id"].get<qint64>());
    awaitTask(api.upgradeSquare(key, lowId));
    const nlohmann::json afterUpgrade = awaitTask(api.getTerritoryData(key));
    // The upgraded square is found again by its id and must be at level 2.
    EXPECT_EQ((*findSquare(
                  afterUpgrade["squares"], [&](const nlohmann::json &s) { return s["id"] == (*low)["id"]; }))["level"],
        2);
    EXPECT_LT(awaitTask(api.getUserWallet()).balance, balance);
    // The balance is read again after the upgrade, as the base for the attack's cost.
    balance = awaitTask(api.getUserWallet()).balance;

    // Attacking an enemy square starts an attack on it; a second attack is refused.
    const nlohmann::json *enemy = findSquare(
        afterUpgrade["adjacentSquares"], [](const nlohmann::json &s) { return s["is_attackable"].get<bool>(); });
    ASSERT_TRUE(enemy);
    const QString enemyId = QString::number((*enemy)["id"].get<qint64>());
    awaitTask(api.attackSquare(key, enemyId));
    const nlohmann::json afterAttack = awaitTask(api.getTerritoryData(key));
    const nlohmann::json *attacked = findSquare(
        afterAttack["adjacentSquares"], [&](const nlohmann::json &s) { return s["id"] == (*enemy)["id"]; });
    ASSERT_TRUE(attacked);
    EXPECT_TRUE((*attacked)["is_under_attack"].get<bool>());
    EXPECT_GT(isoTime(*attacked, "active_attack_expires_at"), now);
    EXPECT_LT(awaitTask(api.getUserWallet()).balance, balance);
    // The square is now under attack, so a second attack on it is refused.
    EXPECT_FALSE(failureOf(api.attackSquare(key, enemyId)).isEmpty());

    // The wallet books what was paid.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    const QList<WalletTransaction> booked = awaitTask(api.getTransactions(today.month(), today.year()));
    // At least three charges this month: the added square, the upgrade and the attack. Earlier
    // debits of the demo may add to the count.
    EXPECT_GE(
        std::count_if(booked.cbegin(), booked.cend(), [](const WalletTransaction &t) { return t.amount < 0; }), 3);
}

TEST_F(DevServerTest, CheckinsCountInTheChatsTerritoryAndPaidOnesNeedFunds)
{
    signIn();
    const QString key = ownedTerritoryChat(api);
    ASSERT_FALSE(key.isEmpty());
    const nlohmann::json territory = awaitTask(api.getTerritoryData(key));
    // The first owned square; its reference point lies inside the chat's territory.
    const nlohmann::json &square = territory["squares"][0];
    const double lat = square["latitude"].get<double>();
    const double lng = square["longitude"].get<double>();

    const CheckinResult today = awaitTask(api.getDailyCheckinCount());
    EXPECT_GT(today.dailyCount, 0) << "the demo user checked in earlier today";
    // The demo has checked in before today but is still under the free limit, so the next check-in
    // is free.
    EXPECT_LT(today.dailyCount, today.dailyFreeLimit);

    const CheckinResult made = awaitTask(api.createCheckin(key, true, std::nullopt, lat, lng));
    ASSERT_TRUE(made.checkin.has_value());
    EXPECT_EQ(QString::number(made.checkin->chatId), key);
    // The answer carries the new daily count, which a fresh read of the count must repeat.
    EXPECT_EQ(made.dailyCount, today.dailyCount + 1);
    EXPECT_EQ(awaitTask(api.getDailyCheckinCount()).dailyCount, today.dailyCount + 1);

    // Outside the chat's squares, or in a chat the user does not belong to: refused.
    EXPECT_FALSE(failureOf(api.createCheckin(key, true, std::nullopt, lat + 1.0, lng)).isEmpty());
    const nlohmann::json *foreign
        = findSquare(territory["adjacentSquares"], [](const nlohmann::json &s) { return !s["chat_id"].is_null(); });
    ASSERT_TRUE(foreign);
    const QString foreignChat = QString::number((*foreign)["chat_id"].get<qint64>());
    const QList<Chat> mine = awaitTask(api.getUserChats());
    // Checking in on a foreign square is tried only if the user is not a member of that chat;
    // otherwise the refusal would have another cause.
    if (std::none_of(mine.cbegin(), mine.cend(), [&](const Chat &c) { return QString::number(c.id) == foreignChat; })) {
        EXPECT_FALSE(failureOf(api.createCheckin(foreignChat, true, std::nullopt, (*foreign)["latitude"].get<double>(),
                                   (*foreign)["longitude"].get<double>()))
                         .isEmpty());
    }

    // Beyond the free ones a check-in costs from the wallet.
    qint64 count = made.dailyCount;
    // Each accepted check-in raises the daily count by one, as shown above, so the loop stops at
    // the free limit. From there on check-ins are paid.
    while (count < today.dailyFreeLimit)
        count = awaitTask(api.createCheckin(key, false, std::nullopt, lat, lng)).dailyCount;
    const qint64 balance = awaitTask(api.getUserWallet()).balance;
    const CheckinResult paid = awaitTask(api.createCheckin(key, false, std::nullopt, lat, lng));
    // No free check-ins are left for this one, and the wallet must show the charge.
    EXPECT_EQ(paid.remainingFree, 0);
    EXPECT_LT(awaitTask(api.getUserWallet()).balance, balance);
}

TEST_F(DevServerTest, WithoutFundsPaidActionsAndCheckinsAreRefusedAsInsufficientFunds)
{
    stop();
    // The same demo with an empty wallet.
    start(0, { QStringLiteral("--no-funds") });
    signIn();
    EXPECT_EQ(awaitTask(api.getUserWallet()).balance, 0);
    const QString key = ownedTerritoryChat(api);
    ASSERT_FALSE(key.isEmpty());
    const nlohmann::json territory = awaitTask(api.getTerritoryData(key));
    const nlohmann::json &own = territory["squares"][0];
    const nlohmann::json *free = findSquare(territory["adjacentSquares"],
        [](const nlohmann::json &s) { return s["chat_id"].is_null() && !s.contains("attack_immunity_until"); });
    const nlohmann::json *enemy = findSquare(
        territory["adjacentSquares"], [](const nlohmann::json &s) { return s["is_attackable"].get<bool>(); });
    // Without a free square and an enemy square, two of the four refusals could not be tried.
    ASSERT_TRUE(free && enemy);

    const QString ownId = QString::number(own["id"].get<qint64>());
    const QString enemyId = QString::number((*enemy)["id"].get<qint64>());
    for (const QString &failure :
        { failureOf(api.addSquare(key, (*free)["latitude"].get<double>(), (*free)["longitude"].get<double>())),
            failureOf(api.upgradeSquare(key, ownId)), failureOf(api.attackSquare(key, enemyId)),
            failureOf(api.createCheckin(
                key, true, std::nullopt, own["latitude"].get<double>(), own["longitude"].get<double>())) }) {
        // Each of the four paid actions must be refused for lack of funds, whatever the case of
        // the text.
        EXPECT_TRUE(failure.contains(QLatin1String("insufficient funds"), Qt::CaseInsensitive))
            << failure.toStdString();
    }
    // The refusals changed nothing: the territory still has as many squares.
    EXPECT_EQ(awaitTask(api.getTerritoryData(key))["squares"].size(), territory["squares"].size());
}

TEST_F(DevServerTest, PointsCarryHashTagsAndAFoodStreetClustersUpToZoom13)
{
    signIn();
    // A box over part of the city, 59.40 to 59.50 N and 24.70 to 24.90 E, which covers the food
    // street.
    const QList<Point> points = awaitTask(api.getPointsInBounds(GeoPoint { 59.50, 24.90 }, GeoPoint { 59.40, 24.70 }));
    ASSERT_FALSE(points.isEmpty());
    for (const Point &point : points) {
        ASSERT_FALSE(point.tags.isEmpty()) << point.name.toStdString();
        for (const QString &tag : point.tags)
            EXPECT_TRUE(tag.startsWith(QLatin1Char('#'))) << tag.toStdString();
    }

    // The map clusters points in cells of 50 pixels of longitude: at zoom 13, 50 * 360 / (256 * 2^13) =
    // 0.00858306884765625 degrees, at zoom 12 twice that. The food street, near 59.435 N 24.749 E in Old Town,
    // lies in column 2883 and row 6924 of zoom 13 and in column 1441 and row 3462 of zoom 12; their borders,
    // worked out by hand, are below. The cells' east border at 24.753570556640625 is the same at both zooms.
    struct Cell {
        int zoom;
        double south, north, west, east;
    };
    // The east border is the same at both zooms, because column 2883 at zoom 13 is the eastern
    // half of column 1441 at zoom 12. 24.74498748779297 + 0.00858306884765625 =
    // 24.753570556640625.
    const Cell cells[] = {
        { 13, 59.429168701171875, 59.43775177001953, 24.74498748779297, 24.753570556640625 },
        { 12, 59.429168701171875, 59.44633483886719, 24.736404418945312, 24.753570556640625 },
    };
    // Half-open bounds, so a point on a border falls into one cell only.
    const auto inside = [](const Point &point, const Cell &cell) {
        return point.latitude >= cell.south && point.latitude < cell.north && point.longitude >= cell.west
            && point.longitude < cell.east;
    };
    for (const Cell &cell : cells) {
        const auto shared
            = std::count_if(points.cbegin(), points.cend(), [&](const Point &p) { return inside(p, cell); });
        // Ten or more points in the same cell at both zooms, so the street shows as one cluster up
        // to zoom 13.
        EXPECT_GE(shared, 10) << "zoom " << cell.zoom;
    }

    // From zoom 14 on every point is a pin of its own, and the food street's pins stand apart there. A pixel at
    // zoom 14 is 360 / (256 * 2^14) = 0.0000858 degrees of longitude; near 59.435 N the map draws a degree of
    // latitude 1 / cos(59.435) = 1.967 times as long as one of longitude. The street's places are some 16
    // pixels apart at the closest.
    QList<Point> street;
    // The street's points are the ones inside its zoom 13 cell.
    std::copy_if(points.cbegin(), points.cend(), std::back_inserter(street),
        [&](const Point &p) { return inside(p, cells[0]); });
    for (qsizetype i = 0; i < street.size(); ++i) {
        for (qsizetype j = i + 1; j < street.size(); ++j) {
            const double east = (street[i].longitude - street[j].longitude) / 0.0000858;
            // Latitude is stretched by 1.967 to get map pixels. Two places 0.000436 degrees apart
            // north to south are 0.000436 * 1.967 / 0.0000858 = about 10 pixels apart.
            const double north = (street[i].latitude - street[j].latitude) * 1.967 / 0.0000858;
            // Ten pixels leaves room below the street's closest gap of some 16.
            EXPECT_GE(std::hypot(east, north), 10)
                << street[i].name.toStdString() << " and " << street[j].name.toStdString();
        }
    }
    // Exact pairs of doubles; a repeated spot would make the set smaller than the list.
    QSet<QPair<double, double>> places;
    for (const Point &point : points)
        places.insert({ point.latitude, point.longitude });
    EXPECT_EQ(places.size(), points.size()) << "no two points on the same spot";
}

TEST_F(DevServerTest, TilesArePngImagesOfTheirSize)
{
    // A zoom 14 tile. fetch() fills contentType, which the next check reads.
    const auto [status, body] = fetch(QStringLiteral("/tiles/14/9319/4738.png"));
    ASSERT_EQ(status, 200);
    EXPECT_EQ(contentType, QStringLiteral("image/png"));
    QImage image;
    ASSERT_TRUE(image.loadFromData(body, "PNG"));
    // Tiles are the usual 256 by 256 pixels.
    EXPECT_EQ(image.size(), QSize(256, 256));

    // Outside the tile scheme: no tile.
    EXPECT_EQ(fetch(QStringLiteral("/tiles/2/4/0.png")).first, 404);
}

} // namespace
} // namespace moxil
