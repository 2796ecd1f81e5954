/*
 * Drives the point creation, location picker, point edit and points list blocs against the
 * fixture's scripted backend. Each test checks the requests a bloc sends and the states and
 * signals that follow. A test sets its replies with backend->reply before adding events; the loops
 * that reset a reply show that the next request to a method and path gets the reply last set for
 * it. eventually() polls until the asynchronous state appears. settled() is asserted before
 * counting requests or signals, so an extra one would be caught. One test replaces the backend
 * with a loopback server to control the order in which two answers arrive.
 */
#include "point_edit_fixture.h"

#include "presentation/bloc/point_edit/location_picker_bloc.h"
#include "presentation/bloc/point_edit/point_create_bloc.h"
#include "presentation/bloc/point_edit/point_edit_bloc.h"
#include "presentation/bloc/points_list/points_bloc.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

namespace moxil::test {
namespace {

const QString kPermissions = QStringLiteral("/points/check-permissions");

// The square sits at the picked coordinates and has a chat and a colour. The default chatId of 11
// is the chat_id the tests expect in requests.
PointLocationResult pick(double lat, double lng, std::int64_t chatId = 11)
{
    return PointLocationResult { lat, lng, PointSquare { lat, lng, chatId, true, QStringLiteral("#3366FF") } };
}

// A form with an untrimmed name and website, and a phone that is switched on but blank. The create
// test uses it to see trimming, and to see the phone sent as null.
PointDraft draft()
{
    PointDraft d;
    d.name = QStringLiteral("  Harbour Cafe ");
    d.emoji = QStringLiteral("☕");
    d.color = QColor(0x21, 0x96, 0xF3);
    d.phoneOn = true;
    d.phone = QStringLiteral("   ");
    d.websiteOn = true;
    d.website = QStringLiteral(" example.com ");
    d.tags = { QStringLiteral("#coffee") };
    return d;
}

using PointCreateBlocTest = PointEditTest;

TEST_F(PointCreateBlocTest, AllowedWithoutNumbersCostsOne)
{
    backend->reply("GET", kPermissions, 200, { { "data", { { "allowed", true } } } });
    PointCreateBloc bloc(api);
    // The 2 is the tag count; the request carries it as tag_count.
    bloc.add(PointLocationPickedEvent { pick(59.4372, 24.7453), 2 });
    ASSERT_TRUE(eventually([&] { return bloc.state().allowed.has_value(); }));
    const PointCreateState &s = bloc.state();
    EXPECT_EQ(*s.allowed, true);
    // A reply holding only allowed: true falls back to level 1, base cost 1 and no commission, so
    // a form with no tags costs 1.
    EXPECT_EQ(s.squareLevel, 1);
    EXPECT_EQ(s.baseCost, 1);
    EXPECT_EQ(s.chatCommission, 0);
    EXPECT_EQ(bloc.totalCost(PointDraft {}), 1);
    const RecordedRequest sent = backend->lastRequest();
    EXPECT_EQ(sent.query.queryItemValue(QStringLiteral("chat_id")), QStringLiteral("11"));
    EXPECT_EQ(sent.query.queryItemValue(QStringLiteral("tag_count")), QStringLiteral("2"));
    EXPECT_EQ(sent.query.queryItemValue(QStringLiteral("lat")).toDouble(), 59.4372);
}

TEST_F(PointCreateBlocTest, RefusalsKeepTheLastAllowedNumbers)
{
    PointCreateBloc bloc(api);
    QSignalSpy refused(&bloc, &PointCreateBloc::refused);
    backend->reply("GET", kPermissions, 200,
        { { "data", { { "allowed", true }, { "square_level", 3 }, { "base_cost", 4 }, { "chat_commission", 2 } } } });
    bloc.add(PointLocationPickedEvent { pick(59.4372, 24.7453), 0 });
    ASSERT_TRUE(eventually([&] { return bloc.state().allowed == true; }));

    struct Case {
        const char *name;
        json reply;
        QString reason;
    };
    // After an allowed check with level 3 and cost 4, each refusal must keep those numbers. A
    // missing allowed, an explicit false (its base_cost of 9 ignored) and allowed as the string
    // "true" all count as refusals. Each one passes its reason, empty if absent, to refused.
    const Case cases[] = {
        { "no allowed at all", { { "data", { { "reason", "Reputation" } } } }, QStringLiteral("Reputation") },
        { "allowed false without reason", { { "data", { { "allowed", false }, { "base_cost", 9 } } } }, QString() },
        { "allowed as text", { { "data", { { "allowed", "true" } } } }, QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        refused.clear();
        backend->reply("GET", kPermissions, 200, c.reply);
        bloc.add(PointLocationPickedEvent { pick(59.4372, 24.7453), 0 });
        ASSERT_TRUE(eventually([&] { return !bloc.state().checking && bloc.state().allowed.has_value(); }));
        EXPECT_EQ(*bloc.state().allowed, false);
        EXPECT_EQ(bloc.state().reason, c.reason);
        EXPECT_EQ(bloc.state().baseCost, 4);
        EXPECT_EQ(bloc.state().squareLevel, 3);
        ASSERT_EQ(refused.size(), 1);
        EXPECT_EQ(refused.at(0).at(0).toString(), c.reason);
    }

    // A failed check shows its text and no bar.
    refused.clear();
    // An HTTP 500 sets allowed to false and puts the error text into reason. It is not a refusal,
    // so refused is never emitted.
    backend->reply("GET", kPermissions, 500, { { "error", "database down" } });
    bloc.add(PointLocationPickedEvent { pick(59.4372, 24.7453), 0 });
    ASSERT_TRUE(eventually([&] { return !bloc.state().checking && bloc.state().allowed.has_value(); }));
    EXPECT_EQ(*bloc.state().allowed, false);
    EXPECT_TRUE(bloc.state().reason.contains(QStringLiteral("database down"))) << bloc.state().reason.toStdString();
    EXPECT_EQ(refused.size(), 0);
}

// A loopback HTTP server that answers the permission check of chat 1 only when told to, so that answer
// arrives after the one for a later pick.
class HeldPermissionServer : public QObject {
public:
    HeldPermissionServer()
    {
        // It listens on a free loopback port, and baseUrl reads that port back.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // The loop drains every pending connection, since several can queue before this slot
            // runs.
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRequest(socket); });
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(m_server.serverPort()); }
    bool holding() const { return !m_held.isNull(); }
    // This flag is set when the held socket disconnects after release, telling the test that the
    // old answer has gone out.
    bool released = false;

    void release()
    {
        // The held chat-1 request is answered with a refusal. If the bloc applied this answer,
        // allowed would turn false.
        answer(m_held, R"({"data": {"allowed": false, "reason": "old pick"}})");
        connect(m_held, &QTcpSocket::disconnected, this, [this] { released = true; });
    }

private:
    void onRequest(QTcpSocket *socket)
    {
        // The first read is taken as the whole request head. The match needs '&' or a space after
        // "chat_id=1", so that chat 11 or 12 is not held.
        const QByteArray head = socket->readAll();
        if (head.contains("chat_id=1&") || head.contains("chat_id=1 "))
            m_held = socket;
        else
            answer(socket, R"({"data": {"allowed": true, "base_cost": 7}})");
    }
    static void answer(QTcpSocket *socket, const QByteArray &body)
    {
        // A full HTTP/1.1 response with an exact Content-Length and Connection: close, followed by
        // a disconnect, lets the client read the body as complete.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    // A QPointer, so holding() turns false if the held socket is deleted.
    QPointer<QTcpSocket> m_held;
};

TEST_F(PointCreateBlocTest, ALateAnswerForAnOlderPickNeverWins)
{
    HeldPermissionServer server;
    // The base URL is set in the environment before the bloc's HttpClient and ApiDataSource are
    // built.
    qputenv("MOXIL_API_BASE_URL", server.baseUrl().toUtf8());
    PointCreateBloc bloc(std::make_shared<ApiDataSource>(std::make_shared<HttpClient>()));
    QSignalSpy refused(&bloc, &PointCreateBloc::refused);
    bloc.add(PointLocationPickedEvent { pick(59.41, 24.71, 1), 0 });
    // The test waits until the chat-1 request is parked, so the second pick is sent while the
    // first is still unanswered.
    ASSERT_TRUE(eventually([&] { return server.holding(); }));
    bloc.add(PointLocationPickedEvent { pick(59.4372, 24.7453, 2), 0 });
    ASSERT_TRUE(eventually([&] { return bloc.state().allowed == true; }));

    // The stale refusal now arrives after the chat-2 answer. The bloc must drop it, keeping
    // allowed true, base cost 7 and chat 2, with no refused signal.
    server.release();
    ASSERT_TRUE(eventually([&] { return server.released; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(bloc.state().allowed, std::optional<bool>(true));
    EXPECT_EQ(bloc.state().baseCost, 7);
    EXPECT_EQ(bloc.state().picked->square.chatId, 2);
    EXPECT_EQ(refused.size(), 0);
}

TEST_F(PointCreateBlocTest, ASquareWithoutChatIsRefusedWithoutAsking)
{
    PointCreateBloc bloc(api);
    PointLocationResult where = pick(59.4372, 24.7453);
    where.square.hasChatId = false;
    where.square.chatId = 0;
    bloc.add(PointLocationPickedEvent { where, 0 });
    ASSERT_TRUE(eventually([&] { return bloc.state().allowed.has_value(); }));
    EXPECT_EQ(*bloc.state().allowed, false);
    // The refusal is decided locally; no permission request is recorded.
    EXPECT_TRUE(backend->requestsTo("GET", kPermissions).isEmpty());
}

TEST_F(PointCreateBlocTest, CreatesOnceAndSendsTheForm)
{
    backend->reply("GET", kPermissions, 200, { { "data", { { "allowed", true } } } });
    backend->reply("POST", QStringLiteral("/points"), 201, { { "data", pointJson(77) } });
    PointCreateBloc bloc(api);
    QSignalSpy created(&bloc, &PointCreateBloc::created);
    // Before a pick nothing is sent.
    bloc.add(CreatePointEvent { draft() });
    bloc.add(PointLocationPickedEvent { pick(59.4372, 24.7453), 1 });
    ASSERT_TRUE(eventually([&] { return bloc.state().allowed == true; }));
    bloc.add(CreatePointEvent { draft() });
    bloc.add(CreatePointEvent { draft() }); // a second press while the first runs
    ASSERT_TRUE(eventually([&] { return created.size() == 1; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(created.size(), 1);
    EXPECT_EQ(created.at(0).at(0).value<std::int64_t>(), 77);
    const QList<RecordedRequest> posts = backend->requestsTo("POST", QStringLiteral("/points"));
    ASSERT_EQ(posts.size(), 1);
    const auto &body = posts.first().body;
    // The name is trimmed, and the untouched description is sent as an empty string. The colour
    // goes as lower-case #rrggbb.
    EXPECT_EQ(body["name"], "Harbour Cafe");
    EXPECT_EQ(body["description"], "");
    EXPECT_EQ(body["color"], "#2196f3");
    EXPECT_TRUE(body["phone"].is_null()); // switched on but blank
    EXPECT_EQ(body["website"], "example.com");
    EXPECT_TRUE(body["working_hours"].is_null());
    // chat_id is sent as the text "11", taken from the picked square.
    EXPECT_EQ(body["chat_id"], "11");
    EXPECT_EQ(body["tags"], json::array({ "#coffee" }));
    EXPECT_FALSE(bloc.state().creating);
}

TEST_F(PointCreateBlocTest, AFailedCreationKeepsThePickAndReportsTheText)
{
    backend->reply("GET", kPermissions, 200, { { "data", { { "allowed", true }, { "base_cost", 2 } } } });
    backend->reply("POST", QStringLiteral("/points"), 402, { { "error", "Insufficient funds" } });
    PointCreateBloc bloc(api);
    QSignalSpy failed(&bloc, &PointCreateBloc::createFailed);
    bloc.add(PointLocationPickedEvent { pick(59.4372, 24.7453), 0 });
    ASSERT_TRUE(eventually([&] { return bloc.state().allowed == true; }));
    bloc.add(CreatePointEvent { draft() });
    ASSERT_TRUE(eventually([&] { return failed.size() == 1; }));
    EXPECT_TRUE(failed.at(0).at(0).toString().contains(QStringLiteral("Insufficient funds")));
    // The backend message is shown without an "Exception: " prefix.
    EXPECT_FALSE(failed.at(0).at(0).toString().startsWith(QStringLiteral("Exception: ")));
    EXPECT_FALSE(bloc.state().creating);
    // The pick and its numbers stay after the failure, so a retry needs no new pick.
    EXPECT_EQ(bloc.state().allowed, std::optional<bool>(true));
    EXPECT_EQ(bloc.state().baseCost, 2);
}

using LocationPickerBlocTest = PointEditTest;

TEST_F(LocationPickerBlocTest, LoadsReplaceTheListAndABadItemKeepsTheOld)
{
    // These bounds appear in the query as sw_lat 59.4 and ne_lng 24.9, checked below.
    const LoadSquaresEvent area { 59.5, 59.4, 24.9, 24.7, { 59.45, 24.8 } };
    backend->reply("GET", QStringLiteral("/maps/squares"), 200,
        { { "data",
            json::array({ { { "latitude", 59.4375 }, { "longitude", 24.7455 }, { "chat_id", 11 }, { "level", 2 } },
                { { "latitude", 59.4475 }, { "longitude", 24.7355 } } }) } });
    LocationPickerBloc bloc(api);
    bloc.add(area);
    ASSERT_TRUE(eventually([&] { return bloc.state().loads == 1; }));
    ASSERT_EQ(bloc.state().squares.size(), 2);
    EXPECT_EQ(bloc.state().squares[0].chatId, 11);
    // The second square has no chat_id, so it gets hasChatId false and the default colour #2196F3.
    EXPECT_EQ(bloc.state().squares[1].chatColor, QStringLiteral("#2196F3"));
    EXPECT_FALSE(bloc.state().squares[1].hasChatId);
    const RecordedRequest sent = backend->lastRequest();
    EXPECT_EQ(sent.query.queryItemValue(QStringLiteral("sw_lat")).toDouble(), 59.4);
    EXPECT_EQ(sent.query.queryItemValue(QStringLiteral("ne_lng")).toDouble(), 24.9);

    // Each bad second item drops the whole load, and the good first item is not used either. The
    // bad items are a latitude given as text, a latitude of 91 outside -90..90, and a chat_id
    // given as text. loads stays 1 and the old two squares remain.
    for (const json &bad :
        { json { { "latitude", "59.4" }, { "longitude", 24.7 } }, json { { "latitude", 91 }, { "longitude", 0 } },
            json { { "latitude", 59.4 }, { "longitude", 24.7 }, { "chat_id", "11" } } }) {
        SCOPED_TRACE(bad.dump());
        backend->reply("GET", QStringLiteral("/maps/squares"), 200,
            { { "data", json::array({ { { "latitude", 1 }, { "longitude", 1 }, { "chat_id", 3 } }, bad }) } });
        // The state itself must not change, so the request count is what shows that the new load
        // has been sent.
        const int before = int(backend->requestsTo("GET", QStringLiteral("/maps/squares")).size());
        bloc.add(area);
        ASSERT_TRUE(eventually(
            [&] { return backend->requestsTo("GET", QStringLiteral("/maps/squares")).size() == before + 1; }));
        ASSERT_TRUE(settled());
        EXPECT_EQ(bloc.state().loads, 1);
        EXPECT_EQ(bloc.state().squares.size(), 2);
    }
}

using PointEditBlocTest = PointEditTest;

TEST_F(PointEditBlocTest, SaveBodyKeepsTheBackendOrder)
{
    PointEditDraft d;
    d.name = QStringLiteral(" Cafe ");
    d.description = QStringLiteral(" beans ");
    d.emoji = QStringLiteral("☕");
    d.color = QColor(0xFF, 0x57, 0x22);
    d.workingHours = QStringLiteral("   ");
    d.autoRenew = true;
    d.phoneOn = false;
    d.phone = QStringLiteral("+372 1");
    d.websiteOn = true;
    d.website = QStringLiteral(" example.com ");
    d.tags = { QStringLiteral("#a") };
    const auto body = PointEditBloc::saveBody(d);
    // The expected key order is not alphabetical. A plain nlohmann::json object would sort its
    // keys, so this passes only if saveBody keeps insertion order. The switched-off phone is sent
    // as an empty string whatever was typed, and blank working hours are sent as an empty string
    // too.
    EXPECT_EQ(body.dump(),
        R"({"name":"Cafe","description":"beans","emoji":"☕","color":"#ff5722",)"
        R"("working_hours":"","auto_renew":true,"phone":"","website":"example.com","tags":["#a"]})");
}

TEST_F(PointEditBlocTest, CostCountsZeroUntilLoadedThenOneWhenMissing)
{
    backend->reply("GET", QStringLiteral("/points/5/base-cost"), 200, { { "data", { { "chat_commission", 2 } } } });
    backend->reply("GET", QStringLiteral("/points/5/username-history"), 200,
        { { "data",
            json::array({ { { "username", "oldname" }, { "expires_at", "2026-03-05T10:00:00Z" } },
                { { "username", "nodate" } } }) } });
    Point point = Point::fromJson(pointJson(5));
    PointEditBloc bloc(point, api);
    PointEditDraft d;
    d.tags = { QStringLiteral("#a"), QStringLiteral("#b") };
    // Before the load, base cost and commission count as 0, leaving one per tag: 2.
    EXPECT_EQ(bloc.estimatedMonthlyCost(d), 2);
    bloc.add(LoadCostAndHistoryEvent {});
    ASSERT_TRUE(eventually([&] { return bloc.state().costLoaded; }));
    EXPECT_EQ(bloc.state().baseCost, 1);
    // After the load the missing base_cost becomes 1 and chat_commission is 2: 1 + 2 + 2 tags = 5.
    EXPECT_EQ(bloc.estimatedMonthlyCost(d), 5);
    ASSERT_EQ(bloc.state().history.size(), 2);
    EXPECT_EQ(bloc.state().history[1].username, QStringLiteral("nodate"));
    // A history entry without expires_at keeps an empty expiresAt.
    EXPECT_TRUE(bloc.state().history[1].expiresAt.isEmpty());
}

TEST_F(PointEditBlocTest, AFailedLoadShowsTheBoxWithHeldValues)
{
    backend->reply("GET", QStringLiteral("/points/5/base-cost"), 500, { { "error", "nope" } });
    backend->reply("GET", QStringLiteral("/points/5/username-history"), 200, { { "data", json::array() } });
    PointEditBloc bloc(Point::fromJson(pointJson(5)), api);
    bloc.add(LoadCostAndHistoryEvent {});
    ASSERT_TRUE(eventually([&] { return bloc.state().costLoaded; }));
    // A failed cost load still sets costLoaded, with both numbers at 0 rather than the 1 that a
    // missing field gives.
    EXPECT_EQ(bloc.state().baseCost, 0);
    EXPECT_EQ(bloc.state().chatCommission, 0);
}

TEST_F(PointEditBlocTest, SaveRunsOnceAndUsernameRefusalsCarryTheirText)
{
    backend->reply("PUT", QStringLiteral("/points/5"), 200, { { "data", pointJson(5, "Renamed") } });
    backend->reply("PUT", QStringLiteral("/points/5/username"), 409, { { "error", "This username is already taken" } });
    PointEditBloc bloc(Point::fromJson(pointJson(5)), api);
    QSignalSpy saved(&bloc, &PointEditBloc::saved);
    QSignalSpy usernameFailed(&bloc, &PointEditBloc::usernameChangeFailed);
    PointEditDraft d;
    d.name = QStringLiteral("Renamed");
    d.color = QColor(0xFF, 0x57, 0x22);
    bloc.add(SavePointEvent { d });
    bloc.add(SavePointEvent { d });
    bloc.add(DeleteEditedPointEvent {}); // excluded while saving
    ASSERT_TRUE(eventually([&] { return saved.size() == 1; }));
    ASSERT_TRUE(settled());
    // The second save and the delete are both dropped while the first save runs.
    EXPECT_EQ(backend->requestsTo("PUT", QStringLiteral("/points/5")).size(), 1);
    EXPECT_TRUE(backend->requestsTo("DELETE", QStringLiteral("/points/5")).isEmpty());
    EXPECT_EQ(saved.at(0).at(0).value<Point>().name, QStringLiteral("Renamed"));

    bloc.add(ChangePointUsernameEvent { QStringLiteral("  taken  ") });
    ASSERT_TRUE(eventually([&] { return usernameFailed.size() == 1; }));
    EXPECT_EQ(usernameFailed.at(0).at(0).toString(), QStringLiteral("This username is already taken"));
    // The username is trimmed before it is sent. The error text of the 409 reaches
    // usernameChangeFailed unchanged.
    EXPECT_EQ(backend->lastRequest().body["username"], "taken");
}

using PointsBlocTest = PointEditTest;

TEST_F(PointsBlocTest, LoadsRetriesAndShowsFailures)
{
    // The bloc is wired through a real use case and repository over the scripted api.
    auto usecase = std::make_shared<PointsUsecase>(std::make_shared<PointRepositoryImpl>(api));
    PointsBloc bloc(usecase);
    EXPECT_TRUE(std::holds_alternative<PointsInitial>(bloc.state()));
    QList<int> seen; // the variant index of every state, in order
    QObject::connect(&bloc, &BlocBase::stateChanged, [&] { seen.append(int(bloc.state().index())); });

    backend->reply("GET", QStringLiteral("/chats/11/points"), 500, { { "error", "boom" } });
    // The first load fails with a 500 and ends in PointsError carrying the backend text. A second
    // load from that error state retries.
    bloc.add(LoadPointsEvent { QStringLiteral("11") });
    ASSERT_TRUE(eventually([&] { return std::holds_alternative<PointsError>(bloc.state()); }));
    EXPECT_TRUE(std::get<PointsError>(bloc.state()).message.contains(QStringLiteral("boom")));

    // This list reply is a bare array, not wrapped in data.
    backend->reply("GET", QStringLiteral("/chats/11/points"), 200, json::array({ pointJson(1), pointJson(2, "Park") }));
    bloc.add(LoadPointsEvent { QStringLiteral("11") });
    ASSERT_TRUE(eventually([&] { return std::holds_alternative<PointsLoaded>(bloc.state()); }));
    EXPECT_EQ(std::get<PointsLoaded>(bloc.state()).points.size(), 2);
    // Loading, error, loading again, loaded.
    EXPECT_EQ(seen, (QList<int> { 1, 4, 1, 2 }));
}

} // namespace
} // namespace moxil::test
