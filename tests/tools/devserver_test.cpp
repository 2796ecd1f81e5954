// moxil-devserver as a program: started on a free port, it signs the demo account in and answers the client's
// own operations (the real ApiDataSource) with its demo data, and draws map tiles.

#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/auth_exceptions.h"
#include "data/datasources/remote/reply_forms.h"

#include "core/utils/errors.h"
#include "support/test_stores.h"
#include "support/wait.h"

#include <QDateTime>
#include <QElapsedTimer>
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

namespace moxil {
namespace {

using test::awaitTask;

const QString demoEmail = QStringLiteral("demo@moxil.app");
const QString demoPassword = QStringLiteral("moxil-demo");

class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::useTemporaryPreferences();
        SecureStore::setInstance(std::make_shared<test::MemorySecureStore>());
        start(0);
    }

    void TearDown() override
    {
        qunsetenv("MOXIL_API_BASE_URL");
        stop();
    }

    // Starts the program on `requested` (0: a free port) and points the client at the port it reports.
    void start(quint16 requested)
    {
        port = 0;
        server.setProgram(QStringLiteral(MOXIL_DEVSERVER_PATH));
        server.setArguments({ QStringLiteral("--port"), QString::number(requested) });
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start();
        ASSERT_TRUE(server.waitForStarted(10000)) << server.errorString().toStdString();

        // The first line names the port the server chose.
        static const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
        QByteArray output;
        QElapsedTimer clock;
        clock.start();
        while (!output.contains('\n') && clock.elapsed() < 20000 && server.state() == QProcess::Running) {
            server.waitForReadyRead(500);
            output += server.readAllStandardOutput();
        }
        const auto match = listening.match(QString::fromUtf8(output));
        ASSERT_TRUE(match.hasMatch()) << "dev server said: " << output.toStdString();
        port = match.captured(1).toUShort();
        ASSERT_NE(port, 0);
        qputenv("MOXIL_API_BASE_URL", QStringLiteral("http://127.0.0.1:%1/api").arg(port).toUtf8());
    }

    void stop()
    {
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(5000)) {
                server.kill();
                server.waitForFinished(5000);
            }
        }
    }

    void signIn() { awaitTask(api.login(demoEmail, demoPassword)); }

    // A GET outside the API, as the map's tile layer makes it.
    std::pair<int, QByteArray> fetch(const QString &path)
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
        request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Moxil tests"));
        QNetworkReply *reply = manager.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        reply->deleteLater();
        return { status, body };
    }

    QProcess server;
    quint16 port = 0;
    QString contentType;
    ApiDataSource api { std::make_shared<HttpClient>() };
};

TEST_F(DevServerTest, DemoAccountSignsInWithATokenAndTheDemoUser)
{
    const nlohmann::json data = awaitTask(api.login(demoEmail, demoPassword));
    ASSERT_TRUE(data["token"].is_string());
    const QString token = QString::fromStdString(data["token"].get<std::string>());
    EXPECT_TRUE(ApiDataSource::_isValidToken(token));
    EXPECT_EQ(awaitTask(api.getToken()), token);

    const User user = awaitTask(api.getCurrentUser());
    EXPECT_EQ(user.email, demoEmail);
    EXPECT_EQ(user.name, QStringLiteral("Demo User"));
    EXPECT_TRUE(user.emailVerified); // no "confirm your e-mail" dialogs in the demo

    EXPECT_THROW(awaitTask(ApiDataSource(std::make_shared<HttpClient>()).login(demoEmail, QStringLiteral("wrong"))),
        InvalidCredentialsException);
}

TEST_F(DevServerTest, RequestsWithoutATokenAreRefused)
{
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
    const auto groups
        = std::count_if(chats.cbegin(), chats.cend(), [](const Chat &c) { return c.type == Chat::mapType; });
    const auto directs = std::count_if(chats.cbegin(), chats.cend(), [](const Chat &c) { return c.type == 4; });
    EXPECT_GE(groups, 3);
    EXPECT_LE(groups, 5);
    EXPECT_GE(directs, 1);

    static const QRegularExpression colour(QRegularExpression::anchoredPattern(QStringLiteral("#[0-9A-Fa-f]{6}")));
    qint64 unread = 0;
    QSet<qint64> ids;
    for (const Chat &chat : chats) {
        SCOPED_TRACE(chat.name.toStdString());
        ids.insert(chat.id);
        EXPECT_FALSE(chat.name.isEmpty());
        EXPECT_TRUE(colour.match(chat.color).hasMatch()) << chat.color.toStdString();
        EXPECT_FALSE(chat.icon.isEmpty());
        ASSERT_TRUE(chat.lastMessage.has_value());
        EXPECT_FALSE(chat.lastMessage->isEmpty());
        EXPECT_GE(chat.unreadCount, 0);
        unread += chat.unreadCount;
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
    EXPECT_GT(unread, 0);

    // The list is ordered by the last activity, newest first.
    for (qsizetype i = 1; i < chats.size(); ++i)
        EXPECT_GE(chats[i - 1].updatedAt, chats[i].updatedAt);
}

TEST_F(DevServerTest, MessagesPageNewestFirstByIdAndByUsername)
{
    signIn();
    const QList<Chat> chats = awaitTask(api.getUserChats());
    const auto group = std::find_if(chats.cbegin(), chats.cend(), [](const Chat &c) { return c.username.has_value(); });
    ASSERT_NE(group, chats.cend());
    const QString id = QString::number(group->id);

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
    EXPECT_EQ(group->lastMessage, first.first().content);

    const QList<Message> byName = awaitTask(api.getMessagesForChat(*group->username, 10, 0));
    EXPECT_EQ(byName, first);

    // A page past the end is empty.
    EXPECT_TRUE(awaitTask(api.getMessagesForChat(id, 10, 100000)).isEmpty());
}

TEST_F(DevServerTest, SentMessageBecomesTheNewestAndSyncsAfterwards)
{
    signIn();
    const QList<Chat> chats = awaitTask(api.getUserChats());
    ASSERT_FALSE(chats.isEmpty());
    const DateTime before = DateTime::now().toUtc();

    Message outgoing;
    outgoing.chatId = QString::number(chats.last().id);
    outgoing.content = QStringLiteral("Hello from the dev server test");
    outgoing.sentAt = before;
    const Message stored = awaitTask(api.sendMessage(outgoing));
    EXPECT_FALSE(stored.id.isEmpty());
    EXPECT_EQ(stored.content, outgoing.content);
    EXPECT_EQ(stored.chatId, outgoing.chatId);

    const QList<Message> newest = awaitTask(api.getMessagesForChat(outgoing.chatId, 1, 0));
    ASSERT_EQ(newest.size(), 1);
    EXPECT_EQ(newest.first().id, stored.id);

    const nlohmann::json changes = awaitTask(api.syncSince(DateTime::fromMillis(before.toMillis() - 1000, true)));
    const QList<Message> synced = replyform::entities<Message>(changes["messages"]);
    ASSERT_EQ(synced.size(), 1) << changes["messages"].dump();
    EXPECT_EQ(synced.first().id, stored.id);
}

TEST_F(DevServerTest, SyncAnswersTheChangeSetTheSyncServiceReads)
{
    signIn();
    const QList<Chat> chats = awaitTask(api.getUserChats());
    const DateTime since = DateTime::fromMillis(QDateTime::currentMSecsSinceEpoch() - 48 * 3600 * 1000LL, true);
    const nlohmann::json changes = awaitTask(api.syncSince(since));

    ASSERT_TRUE(changes["chats"].is_array());
    ASSERT_TRUE(changes["messages"].is_array());
    ASSERT_TRUE(changes["deleted_message_ids"].is_array());
    EXPECT_TRUE(changes["balance"].is_number_integer());
    EXPECT_EQ(changes["balance"].get<qint64>(), awaitTask(api.getUserWallet()).balance);
    ASSERT_TRUE(changes["sync_at"].is_string());
    EXPECT_TRUE(DateTime::parseIso(QString::fromStdString(changes["sync_at"].get<std::string>())).has_value());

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
    const auto group = std::find_if(chats.cbegin(), chats.cend(), [](const Chat &c) { return !c.squares.isEmpty(); });
    ASSERT_NE(group, chats.cend());

    const nlohmann::json territory = awaitTask(api.getTerritoryData(QString::number(group->id)));
    EXPECT_EQ(Chat::fromJson(territory["chat"]).id, group->id);
    ASSERT_EQ(territory["squares"].size(), size_t(group->squares.size()));
    for (const auto &square : territory["squares"]) {
        EXPECT_TRUE(square["is_owned"].get<bool>());
        EXPECT_EQ(square["vertices"].size(), 4u);
    }
    EXPECT_FALSE(territory["adjacentSquares"].empty());

    // Everything around the chat's first square: the square itself is among the map's squares and chats.
    const ChatSquare &square = group->squares.first();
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
    const nlohmann::json toggled = awaitTask(api.togglePointFavorite(QString::number(favourites.first().id)));
    EXPECT_FALSE(toggled["is_favorited"].get<bool>());
    EXPECT_EQ(awaitTask(api.getFavoritePoints()).size(), favourites.size() - 1);

    const Wallet wallet = awaitTask(api.getUserWallet());
    EXPECT_GT(wallet.balance, 0);
    // The recent movements fall into this month or the one before.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    const QDate before = today.addMonths(-1);
    const QList<WalletTransaction> recent = awaitTask(api.getTransactions(today.month(), today.year()))
        + awaitTask(api.getTransactions(before.month(), before.year()));
    EXPECT_FALSE(recent.isEmpty());

    const QList<AppNotification> notifications = awaitTask(api.getNotifications());
    ASSERT_FALSE(notifications.isEmpty());
    const auto unread = std::count_if(
        notifications.cbegin(), notifications.cend(), [](const AppNotification &n) { return !n.isRead; });
    EXPECT_GT(unread, 0);
    EXPECT_EQ(awaitTask(api.getNotificationUnreadCount()), unread);
    for (const AppNotification &notification : notifications)
        EXPECT_NE(notification.type, NotificationType::unknown);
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

    const QList<ChatMember> members = awaitTask(api.getChatMembers(id));
    ASSERT_EQ(members.size(), group->memberCount);
    for (const ChatMember &member : members) {
        EXPECT_EQ(member.chatId, group->id);
        ASSERT_TRUE(member.user.has_value());
        EXPECT_EQ(member.user->id, member.userId);
    }
    EXPECT_EQ(awaitTask(api.getChatLeaderboard(id)).size(), size_t(members.size()));

    // Names resolve to what they name.
    const nlohmann::json resolved = awaitTask(api.resolveUsername(*group->username));
    EXPECT_EQ(resolved["entity_type"], "chat");
    const ChatMember &someone = members.last();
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
    EXPECT_EQ(awaitTask(api.getMessageContext(page[3].id, id)), 3);

    // Founding a chat: the tapped square and its neighbours, the taken ones marked.
    const ChatSquare &square = group->squares.first();
    const nlohmann::json check = awaitTask(api.checkSquareAvailability(square.latitude, square.longitude));
    ASSERT_EQ(check["squares"].size(), 9u);
    qsizetype central = 0;
    for (const auto &cell : check["squares"]) {
        ASSERT_EQ(cell["vertices"].size(), 4u);
        EXPECT_TRUE(cell["vertices"][0][0].is_number_float());
        if (cell["is_central"].get<bool>()) {
            ++central;
            EXPECT_TRUE(cell["occupied"].get<bool>());
        }
    }
    EXPECT_EQ(central, 1);

    const CheckinResult today = awaitTask(api.getDailyCheckinCount());
    EXPECT_LE(today.dailyCount, today.dailyFreeLimit);
}

// The real-time link on the server's port: a token the server issued keeps the socket open, another is
// turned away.
bool socketStaysOpen(quint16 port, const QString &token)
{
    QWebSocket socket;
    QEventLoop loop;
    QObject::connect(&socket, &QWebSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/socket.io?token=%2").arg(port).arg(token)));
    loop.exec();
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
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        free = probe.serverPort();
    }
    stop();
    start(free);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(port, free);

    const nlohmann::json data = awaitTask(api.login(demoEmail, demoPassword));
    EXPECT_FALSE(awaitTask(api.getUserChats()).isEmpty());
    EXPECT_TRUE(socketStaysOpen(port, QString::fromStdString(data["token"].get<std::string>())));
    EXPECT_FALSE(socketStaysOpen(port, QStringLiteral("not-a-token")));
}

TEST_F(DevServerTest, AMessageFromAnotherPersonReachesTheDemoSocketAndCountsAsUnread)
{
    const nlohmann::json demo = awaitTask(api.login(demoEmail, demoPassword));
    const QList<Chat> before = awaitTask(api.getUserChats());
    const auto direct = std::find_if(before.cbegin(), before.cend(), [](const Chat &c) { return c.type == 4; });
    ASSERT_NE(direct, before.cend());
    ASSERT_TRUE(direct->peer.has_value());

    QWebSocket socket;
    QList<nlohmann::json> frames;
    QEventLoop loop;
    QObject::connect(&socket, &QWebSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QWebSocket::textMessageReceived, &loop, [&](const QString &text) {
        frames.append(nlohmann::json::parse(text.toStdString()));
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/socket.io?token=%2")
                         .arg(port)
                         .arg(QString::fromStdString(demo["token"].get<std::string>()))));
    loop.exec();
    ASSERT_EQ(socket.state(), QAbstractSocket::ConnectedState);

    // The peer of the direct chat writes (the demo people sign in with the demo password).
    awaitTask(api.login(QStringLiteral("%1@demo.moxil.app").arg(*direct->peer->username), demoPassword));
    Message outgoing;
    outgoing.chatId = QString::number(direct->id);
    outgoing.content = QStringLiteral("Are you at the market?");
    const Message stored = awaitTask(api.sendMessage(outgoing));
    EXPECT_EQ(stored.senderId, direct->peer->id);

    if (frames.isEmpty())
        loop.exec();
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames.first()["type"], "new_message");
    EXPECT_EQ(Message::fromJson(frames.first()["data"]), stored);

    awaitTask(api.login(demoEmail, demoPassword));
    const QList<Chat> after = awaitTask(api.getUserChats());
    const auto again = std::find_if(after.cbegin(), after.cend(), [&](const Chat &c) { return c.id == direct->id; });
    ASSERT_NE(again, after.cend());
    EXPECT_EQ(again->unreadCount, direct->unreadCount + 1);
    EXPECT_EQ(again->lastMessage, outgoing.content);
    EXPECT_EQ(after.first().id, direct->id); // now the most recent
}

TEST_F(DevServerTest, TilesArePngImagesOfTheirSize)
{
    const auto [status, body] = fetch(QStringLiteral("/tiles/14/9319/4738.png"));
    ASSERT_EQ(status, 200);
    EXPECT_EQ(contentType, QStringLiteral("image/png"));
    QImage image;
    ASSERT_TRUE(image.loadFromData(body, "PNG"));
    EXPECT_EQ(image.size(), QSize(256, 256));

    // Outside the tile scheme: no tile.
    EXPECT_EQ(fetch(QStringLiteral("/tiles/2/4/0.png")).first, 404);
}

} // namespace
} // namespace moxil
