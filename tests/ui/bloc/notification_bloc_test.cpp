// The app-wide notification holder against the REST client over the fake backend, fed real-time frames
// through the socket link's events signal.

#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "data/datasources/socket/socket_data_source.h"
#include "data/repositories/notification_repository_impl.h"
#include "domain/usecases/notification_usecase.h"
#include "presentation/bloc/notification/notification_bloc.h"
#include "support/backend_test.h"
#include "ui/bloc/log_capture.h"

#include <QTest>

#include <memory>

namespace moxil {
namespace {

// Every notification shares the type and a time with nine fractional digits, and the loads in
// these tests expect such entries to be read.
nlohmann::json notificationJson(std::int64_t id, bool read)
{
    return { { "id", id }, { "type", "new_message" }, { "is_read", read },
        { "created_at", "2026-03-04T05:06:07.123456789Z" } };
}

// "loaded [ids, '*' marks unread] count", "loading", "error: <text>", "initial".
QString describe(const NotificationState &state)
{
    // For example, 1 unread, 2 read and 3 unread with a count of 2 give "loaded [1* 2 3*] 2". The
    // count printed is the state's unreadCount, not one taken from the list, so a backend count
    // such as 7 shows even when it differs.
    return std::visit(
        [](const auto &s) -> QString {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, NotificationInitial>) {
                return QStringLiteral("initial");
            } else if constexpr (std::is_same_v<S, NotificationLoading>) {
                return QStringLiteral("loading");
            } else if constexpr (std::is_same_v<S, NotificationLoaded>) {
                QStringList ids;
                for (const AppNotification &n : s.notifications)
                    ids << QString::number(n.id) + (n.isRead ? QString() : QStringLiteral("*"));
                return QStringLiteral("loaded [%1] %2").arg(ids.join(QLatin1Char(' '))).arg(s.unreadCount);
            } else {
                return QStringLiteral("error");
            }
        },
        state);
}

// The socket link is built over the same API client. Frames reach the holder by emitting the
// link's events signal directly, with no network.
class NotificationBlocTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        states.clear();
        api = std::make_shared<ApiDataSource>(std::make_shared<HttpClient>());
        socket = std::make_unique<SocketDataSource>(*api);
        bloc = std::make_unique<NotificationBloc>(
            std::make_shared<NotificationUsecase>(std::make_shared<NotificationRepositoryImpl>(api)), *socket);
        QObject::connect(
            bloc.get(), &BlocBase::stateChanged, bloc.get(), [this] { states << describe(bloc->state()); });
    }

    void TearDown() override
    {
        // close() runs first and the detached tasks must have ended. The holder is destroyed
        // before the socket link it was given by reference.
        bloc->close();
        EXPECT_TRUE(moxil::test::detachedTasksEnded());
        bloc.reset();
        socket.reset();
        BackendTest::TearDown();
    }

    void frame(const nlohmann::json &f) { emit socket->events(f); }

    // Waits until the holder emitted at least `count` states since `states` was last cleared.
    void waitStates(qsizetype count = 1)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() >= count; }, 5000)) << "states: " << states.size();
    }

    // Waits for the handler's logged failure: a failed action emits nothing to wait for.
    static void waitFailure(const char *what)
    {
        ASSERT_TRUE(test::LogCapture::waitFor(QStringLiteral("NotificationBloc: %1 failed").arg(QLatin1String(what))))
            << what;
    }

    // Loads the list {1 unread, 2 read, 3 unread} and forgets the states that led there.
    void loadThree()
    {
        backend->reply("GET", "/notifications", 200,
            { { "data", { notificationJson(1, false), notificationJson(2, true), notificationJson(3, false) } } });
        bloc->add(LoadNotificationsEvent {});
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return describe(bloc->state()) == QStringLiteral("loaded [1* 2 3*] 2"); }, 5000))
            << describe(bloc->state()).toStdString();
        states.clear();
        backend->clearRequests();
    }

    std::shared_ptr<ApiDataSource> api;
    std::unique_ptr<SocketDataSource> socket;
    std::unique_ptr<NotificationBloc> bloc;
    QStringList states;
};

TEST_F(NotificationBlocTest, FirstLoadPassesThroughLoadingAndCountsTheUnread)
{
    backend->reply("GET", "/notifications", 200,
        { { "data", { notificationJson(1, false), notificationJson(2, true), notificationJson(3, false) } } });
    bloc->add(LoadNotificationsEvent {});
    waitStates(2);
    EXPECT_EQ(states, (QStringList { "loading", "loaded [1* 2 3*] 2" }));

    states.clear();
    backend->reply("GET", "/notifications", 200, { { "data", { notificationJson(4, false) } } });
    bloc->add(LoadNotificationsEvent {});
    waitStates(1);
    // settled() ensures no further state follows the single one expected.
    ASSERT_TRUE(test::settled());
    EXPECT_EQ(states, QStringList { "loaded [4*] 1" }) << "a loaded list is replaced without a loading state";
}

TEST_F(NotificationBlocTest, LoadFailures)
{
    // The capture starts before the first load, so that failure and the later reload's failure
    // both log "loading the notifications failed". The reload's line is the second.
    test::LogCapture log;
    backend->reply("GET", "/notifications", 500, { { "error", "down" } });
    bloc->add(LoadNotificationsEvent {});
    waitStates(2);
    EXPECT_EQ(states, (QStringList { "loading", "error" }));
    ASSERT_TRUE(bloc->is<NotificationError>());
    EXPECT_FALSE(std::get<NotificationError>(bloc->state()).message.isEmpty());

    // A failed reload of a loaded list changes nothing.
    loadThree();
    backend->reply("GET", "/notifications", 500, { { "error", "down" } });
    bloc->add(LoadNotificationsEvent {});
    ASSERT_TRUE(test::LogCapture::waitFor(QStringLiteral("loading the notifications failed"), 2));
    EXPECT_TRUE(states.isEmpty());
    EXPECT_EQ(describe(bloc->state()), QStringLiteral("loaded [1* 2 3*] 2"));
}

// Each case rebuilds the fixture so it starts from initial. The count route answers 7, so a 7 in
// the expected text shows a count request was made.
TEST_F(NotificationBlocTest, RealTimeFrames)
{
    struct Case {
        const char *name;
        bool loadFirst;
        nlohmann::json frame;
        bool asksForCount;
        QString expected;
    };
    const Case cases[] = {
        { "first notification before any load", false,
            { { "type", "new_notification" }, { "data", notificationJson(9, false) } }, false, "loaded [9*] 1" },
        { "put at the head, count up even when read", true,
            { { "type", "new_notification" }, { "data", notificationJson(9, true) } }, false, "loaded [9 1* 2 3*] 3" },
        { "a known id is not added again", true,
            { { "type", "new_notification" }, { "data", notificationJson(2, false) } }, false, "loaded [1* 2 3*] 2" },
        { "data not an object asks for the count", true, { { "type", "new_notification" }, { "data", "9" } }, true,
            "loaded [1* 2 3*] 7" },
        { "no data asks for the count", false, nlohmann::json::object({ { "type", "new_notification" } }), true,
            "loaded [] 7" },
        { "unreadable notification asks for the count", true,
            { { "type", "new_notification" },
                { "data", { { "id", "nine" }, { "created_at", "2026-03-04T05:06:07Z" } } } },
            true, "loaded [1* 2 3*] 7" },
        { "other frames are ignored", true, { { "type", "new_message" }, { "data", notificationJson(9, false) } },
            false, "loaded [1* 2 3*] 2" },
        { "a frame that is not an object is ignored", false, nlohmann::json::array({ 1, 2 }), false, "initial" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilding the fixture discards the previous case's holder, link and backend setup.
        TearDown();
        SetUp();
        backend->reply("GET", "/notifications/unread-count", 200, { { "data", { { "count", 7 } } } });
        if (c.loadFirst)
            loadThree();
        frame(c.frame);
        // Only a count request is awaited. The other frames are checked right after the emit, so
        // they are expected to apply during the signal itself.
        if (c.asksForCount)
            waitStates(1);
        EXPECT_EQ(backend->requestsTo("GET", "/notifications/unread-count").isEmpty(), !c.asksForCount);
        EXPECT_EQ(describe(bloc->state()), c.expected);
    }
}

TEST_F(NotificationBlocTest, RefreshingTheCount)
{
    // After sign-in with no list: an empty list with the backend's count.
    backend->reply("GET", "/notifications/unread-count", 200, { { "data", { { "count", 5 } } } });
    bloc->add(RefreshUnreadCountEvent {});
    waitStates(1);
    EXPECT_EQ(describe(bloc->state()), QStringLiteral("loaded [] 5"));
    // unreadCountOf gives the same count from the state as describe() prints.
    EXPECT_EQ(unreadCountOf(bloc->state()), 5);

    // With a list: the list stays, the count is the backend's.
    loadThree();
    bloc->add(RefreshUnreadCountEvent {});
    waitStates(1);
    EXPECT_EQ(describe(bloc->state()), QStringLiteral("loaded [1* 2 3*] 5"));

    // A failure changes nothing; a negative count shows as 0.
    test::LogCapture log;
    states.clear();
    backend->reply("GET", "/notifications/unread-count", 500, { { "error", "down" } });
    bloc->add(RefreshUnreadCountEvent {});
    waitFailure("reading the unread count");
    EXPECT_TRUE(states.isEmpty());
    backend->reply("GET", "/notifications/unread-count", 200, { { "data", { { "count", -3 } } } });
    bloc->add(RefreshUnreadCountEvent {});
    waitStates(1);
    EXPECT_EQ(describe(bloc->state()), QStringLiteral("loaded [1* 2 3*] 0"));
}

// Each action runs on the loaded list {1* 2 3*}. On 200 exactly one state with the change is
// expected. On failure nothing is emitted, the list is unchanged and the given failure line is
// logged. Either way the action sends exactly one request.
TEST_F(NotificationBlocTest, UserActionsAfterTheBackendConfirms)
{
    struct Case {
        const char *name;
        NotificationEvent event;
        QByteArray method;
        QString path;
        int status;
        QString expected;
        const char *failure; // the logged failure when status is not 200
    };
    const QString unchanged = QStringLiteral("loaded [1* 2 3*] 2");
    const Case cases[] = {
        { "mark one read", MarkOneReadEvent { 1 }, "PUT", "/notifications/1/read", 200, "loaded [1 2 3*] 1", "" },
        { "mark one read fails", MarkOneReadEvent { 1 }, "PUT", "/notifications/1/read", 500, unchanged,
            "marking a notification read" },
        { "mark all read", MarkAllReadEvent {}, "PUT", "/notifications/read", 200, "loaded [1 2 3] 0", "" },
        { "mark all read fails", MarkAllReadEvent {}, "PUT", "/notifications/read", 500, unchanged,
            "marking all read" },
        { "delete a read one keeps the count", DeleteOneNotificationEvent { 2 }, "DELETE", "/notifications/2", 200,
            "loaded [1* 3*] 2", "" },
        { "delete an unread one lowers it", DeleteOneNotificationEvent { 3 }, "DELETE", "/notifications/3", 200,
            "loaded [1* 2] 1", "" },
        { "delete one fails", DeleteOneNotificationEvent { 3 }, "DELETE", "/notifications/3", 500, unchanged,
            "deleting a notification" },
        { "delete all", DeleteAllNotificationsEvent {}, "DELETE", "/notifications", 200, "loaded [] 0", "" },
        { "delete all fails", DeleteAllNotificationsEvent {}, "DELETE", "/notifications", 500, unchanged,
            "deleting all notifications" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        test::LogCapture log;
        loadThree();
        backend->reply(c.method, c.path, c.status,
            c.status == 200 ? nlohmann::json { { "data", nullptr } } : nlohmann::json { { "error", "down" } });
        bloc->add(c.event);
        if (c.status == 200) {
            waitStates(1);
            EXPECT_EQ(states, QStringList { c.expected });
        } else {
            waitFailure(c.failure);
            EXPECT_TRUE(states.isEmpty()) << "a failure emits nothing";
            EXPECT_EQ(describe(bloc->state()), c.expected);
        }
        // The action must not retry or repeat its request.
        EXPECT_EQ(backend->requestsTo(c.method, c.path).size(), 1);
    }
}

// The refresh sets the count to 40 from the backend. Marking 3 read then gives 1, the unread ones
// left in the list, not 39. Two states are awaited because the refresh's state was not cleared.
TEST_F(NotificationBlocTest, MarkingOneReadCountsTheListNotTheBackend)
{
    loadThree();
    backend->reply("GET", "/notifications/unread-count", 200, { { "data", { { "count", 40 } } } });
    bloc->add(RefreshUnreadCountEvent {});
    waitStates(1);
    ASSERT_EQ(unreadCountOf(bloc->state()), 40);

    backend->reply("PUT", "/notifications/3/read", 200, { { "data", nullptr } });
    bloc->add(MarkOneReadEvent { 3 });
    waitStates(2);
    EXPECT_EQ(describe(bloc->state()), QStringLiteral("loaded [1* 2 3] 1"));
}

TEST_F(NotificationBlocTest, AnActionAppliesToTheListCurrentWhenItsReplyArrives)
{
    loadThree();
    // A notification arrives while the mark-all request waits for the backend.
    backend->route("PUT", QStringLiteral("/notifications/read"),
        [this](const test::RecordedRequest &, const QRegularExpressionMatch &) {
            frame({ { "type", "new_notification" }, { "data", notificationJson(8, false) } });
            return test::Reply::json(200, { { "data", nullptr } });
        });
    bloc->add(MarkAllReadEvent {});
    waitStates(2);
    EXPECT_EQ(states, (QStringList { "loaded [8* 1* 2 3*] 3", "loaded [8 1 2 3] 0" }));
}

TEST_F(NotificationBlocTest, ActionsOutsideALoadedListAreIgnored)
{
    // Sent while the holder is still initial. No request and no state change are expected.
    const NotificationEvent actions[] = { MarkOneReadEvent { 1 }, MarkAllReadEvent {}, DeleteOneNotificationEvent { 1 },
        DeleteAllNotificationsEvent {} };
    for (const NotificationEvent &event : actions)
        bloc->add(event);
    ASSERT_TRUE(test::settled());
    EXPECT_TRUE(backend->requests().isEmpty());
    EXPECT_TRUE(bloc->is<NotificationInitial>());
}

TEST_F(NotificationBlocTest, CloseStopsFollowingTheLink)
{
    // After close() a frame on the link produces no state.
    bloc->close();
    frame({ { "type", "new_notification" }, { "data", notificationJson(9, false) } });
    ASSERT_TRUE(test::settled());
    EXPECT_TRUE(states.isEmpty());
    EXPECT_TRUE(bloc->is<NotificationInitial>());
}

// Each case sends an action on the loaded list, and its route adds a reset while serving it. Only
// "initial" with count 0 is expected, so the reply, holding count 9 or notification 7, is dropped.
TEST_F(NotificationBlocTest, AResetForgetsTheListAndDropsOlderReplies)
{
    struct Case {
        const char *name;
        QByteArray method;
        QString path;
        NotificationEvent event; // sent once the list {1* 2 3*} is loaded; its reply comes after the reset
    };
    const Case cases[] = {
        { "a reload", "GET", "/notifications", LoadNotificationsEvent {} },
        { "a count refresh", "GET", "/notifications/unread-count", RefreshUnreadCountEvent {} },
        { "mark all read", "PUT", "/notifications/read", MarkAllReadEvent {} },
        { "delete one", "DELETE", "/notifications/1", DeleteOneNotificationEvent { 1 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        loadThree();
        bool served = false;
        backend->route(c.method, QStringLiteral("%1").arg(c.path),
            [&](const test::RecordedRequest &, const QRegularExpressionMatch &) {
                served = true;
                // The user signs out while the reply is on its way.
                bloc->add(ResetNotificationsEvent {});
                return test::Reply::json(200,
                    { { "data",
                        c.path.endsWith(QStringLiteral("unread-count"))
                            ? nlohmann::json { { "count", 9 } }
                            : nlohmann::json::array({ notificationJson(7, false) }) } });
            });
        // Canned replies are removed so the route above serves the request.
        backend->clearReplies();
        bloc->add(c.event);
        ASSERT_TRUE(QTest::qWaitFor([&] { return served; }, 5000));
        ASSERT_TRUE(test::settled());
        EXPECT_EQ(states, QStringList { "initial" });
        EXPECT_EQ(unreadCountOf(bloc->state()), 0);
    }
}

// The first request starts a second load while being served. Its reply [1*] is dropped, and the
// second load's list is the only one shown. Both loads emit "loading" because no list was loaded
// yet.
TEST_F(NotificationBlocTest, ANewerLoadWinsOverAnOlderReply)
{
    int served = 0;
    backend->route("GET", QStringLiteral("/notifications"),
        [&](const test::RecordedRequest &, const QRegularExpressionMatch &) {
            if (++served == 1) {
                bloc->add(LoadNotificationsEvent {});
                return test::Reply::json(200, { { "data", { notificationJson(1, false) } } });
            }
            return test::Reply::json(200, { { "data", { notificationJson(2, false), notificationJson(3, true) } } });
        });
    bloc->add(LoadNotificationsEvent {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->is<NotificationLoaded>(); }, 5000));
    ASSERT_TRUE(test::settled());
    EXPECT_EQ(served, 2);
    EXPECT_EQ(states, (QStringList { "loading", "loading", "loaded [2* 3] 1" }));
}

} // namespace
} // namespace moxil
