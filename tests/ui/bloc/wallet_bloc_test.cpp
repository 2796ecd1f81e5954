// The app-wide wallet holder against a real cache file and the REST client over the fake backend.

#include "core/db/database_paths.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "data/local/local_database.h"
#include "data/repositories/wallet_repository_impl.h"
#include "domain/usecases/wallet_usecase.h"
#include "presentation/bloc/wallet/wallet_bloc.h"
#include "support/backend_test.h"
#include "ui/bloc/log_capture.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace moxil {
namespace {

// Tests the wallet state holder against a real local cache and the REST client talking to the fake
// backend. Each fixture points the database directory at a temporary folder, opens the cache and
// builds one API data source. It then wires a holder whose stateChanged signal appends a one-line
// description to `states`. Tests seed the cached balance, script GET /wallet replies, add events
// and compare the recorded sequence. loadAndSettle is the shared step: it waits until a load
// failure is logged, or until a reply for lastUserId has been applied.
nlohmann::json walletReply(std::int64_t userId, std::int64_t balance)
{
    // The wallet sits under "data", as the repository reads it. updated_at is fixed, so a test can
    // check that a cache push keeps the fetched timestamp.
    return { { "data", { { "user_id", userId }, { "balance", balance }, { "updated_at", "2026-03-04T05:06:07Z" } } } };
}

// One line per emitted state: "loading", "error", "loaded <balance> user <id>".
QString describe(const WalletState &state)
{
    // Every alternative not named in the first four branches falls into the final else and is
    // described as "error".
    return std::visit(
        [](const auto &s) -> QString {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, WalletInitial>)
                return QStringLiteral("initial");
            else if constexpr (std::is_same_v<S, WalletLoading>)
                return QStringLiteral("loading");
            else if constexpr (std::is_same_v<S, WalletLoaded>)
                return QStringLiteral("loaded %1 user %2").arg(s.wallet.balance).arg(s.wallet.userId);
            else if constexpr (std::is_same_v<S, WalletProcessing>)
                return QStringLiteral("processing");
            else
                return QStringLiteral("error");
        },
        state);
}

class WalletBlocTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        // The temporary directory must exist before any cache file is placed there, so setup stops
        // at once if it could not be created.
        BackendTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The directory is set before LocalDatabase is constructed, so its file is created inside
        // the temporary folder; wait(init) blocks until the cache is open, so tests can write
        // balances immediately.
        setDatabasesDirectory(dir.path());
        database = std::make_unique<LocalDatabase>();
        wait(database->init());
        // This one data source is shared by every holder makeBloc builds, including the fresh ones
        // swapped in by the table tests.
        api = std::make_shared<ApiDataSource>(std::make_shared<HttpClient>());
        bloc = makeBloc(*database);
    }

    void TearDown() override
    {
        // The holder is closed before the detached-task check, so the work it started has had its
        // chance to end.
        bloc->close();
        EXPECT_TRUE(moxil::test::detachedTasksEnded());
        // The holder is dropped before the database because it was built over a reference to that
        // database.
        bloc.reset();
        database.reset();
        // Restoring the default directory keeps later tests from using this test's temporary
        // folder.
        setDatabasesDirectory(QString());
        BackendTest::TearDown();
    }

    // The database is a parameter, so a test can pass a never-opened one. The lambda captures the
    // holder's raw pointer rather than reading `bloc`, so after a swap each holder still describes
    // its own state. Because the holder is also the connection's context, the connection ends when
    // the holder is destroyed.
    std::unique_ptr<WalletBloc> makeBloc(LocalDatabase &db)
    {
        auto made = std::make_unique<WalletBloc>(
            db, std::make_shared<WalletUsecase>(std::make_shared<WalletRepositoryImpl>(api)));
        QObject::connect(made.get(), &BlocBase::stateChanged, made.get(),
            [this, b = made.get()] { states << describe(b->state()); });
        return made;
    }

    // Adds a load and waits until its reply was applied: a fetched wallet is emitted, a failure is logged
    // (and may emit nothing).
    void loadAndSettle()
    {
        test::LogCapture log;
        // Only a request made after this point counts, so a request left over from an earlier load
        // cannot end the wait.
        const auto requestsBefore = backend->requestsTo("GET", "/wallet").size();
        bloc->add(LoadWalletEvent {});
        // A success needs both a new GET /wallet and a last state ending in "user <lastUserId>".
        // With a cached 37 and a reply for user 5, the first "loaded 37 user 0" does not end the
        // wait; "loaded 120 user 5" does. On timeout after 5000 ms, the assertion message lists
        // every recorded state.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (test::LogCapture::count(QStringLiteral("WalletBloc: loading the wallet failed")) > 0)
                    return true;
                return backend->requestsTo("GET", "/wallet").size() > requestsBefore && !states.isEmpty()
                    && states.last().endsWith(QStringLiteral("user %1").arg(lastUserId));
            },
            5000))
            << states.join(QStringLiteral(", ")).toStdString();
    }

    // The user id is recorded so loadAndSettle knows which applied reply to wait for. Failures
    // scripted directly with backend->reply leave it unchanged, so those waits end on the failure
    // log.
    void replyWallet(std::int64_t userId, std::int64_t balance)
    {
        lastUserId = userId;
        backend->reply("GET", "/wallet", 200, walletReply(userId, balance));
    }

    QTemporaryDir dir;
    std::unique_ptr<LocalDatabase> database;
    std::shared_ptr<ApiDataSource> api;
    std::unique_ptr<WalletBloc> bloc;
    QStringList states;
    // Starts at -1 and keeps the last id given to replyWallet.
    std::int64_t lastUserId = -1;
};

TEST_F(WalletBlocTest, LoadsFromTheCacheAndTheBackend)
{
    struct Case {
        const char *name;
        std::int64_t cached;
        int status; // of GET /wallet
        QStringList expected;
    };
    // A cached balance above zero is shown at once as a wallet of user 0, because the cache holds
    // only the balance; 0 and negative values go through loading instead. A failed request over a
    // cached balance emits nothing more, while one without a cached balance ends in error.
    const Case cases[] = {
        { "cached 0 waits for the backend", 0, 200, { "loading", "loaded 120 user 5" } },
        { "cached 37 shows at once", 37, 200, { "loaded 37 user 0", "loaded 120 user 5" } },
        { "failure keeps the cached balance", 37, 500, { "loaded 37 user 0" } },
        { "failure without a cached balance", 0, 500, { "loading", "error" } },
        { "negative cache counts as unknown", -4, 200, { "loading", "loaded 120 user 5" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case's balance is written before the holder exists, so the new holder reads it on
        // its first load.
        wait(database->updateBalance(c.cached));
        // The cache's push of that balance is queued: let it pass before the holder under test exists.
        QCoreApplication::sendPostedEvents();
        if (c.status == 200)
            replyWallet(5, 120);
        else
            backend->reply("GET", "/wallet", c.status, { { "error", "down" } });
        // The new holder is created only after the cache write and the scripted reply, then
        // swapped into `bloc` so loadAndSettle and TearDown use it. The previous holder is closed,
        // and states are cleared so that only the new holder's sequence is compared.
        auto fresh = makeBloc(*database);
        std::swap(fresh, bloc);
        fresh->close();
        states.clear();

        loadAndSettle();
        EXPECT_EQ(states, c.expected);
        // Whether the request succeeded or failed, the holder follows the cache's balance
        // afterwards.
        EXPECT_TRUE(bloc->isFollowingBalance());
    }
}

// Unlike a failed first load over a cached balance, a failed reload of a loaded wallet replaces it
// with an error state.
TEST_F(WalletBlocTest, AReloadOfALoadedWalletPassesThroughLoading)
{
    wait(database->updateBalance(37));
    replyWallet(5, 120);
    loadAndSettle();
    states.clear();

    replyWallet(5, 140);
    loadAndSettle();
    EXPECT_EQ(states, (QStringList { "loading", "loaded 140 user 5" }));

    states.clear();
    backend->reply("GET", "/wallet", 503, { { "error", "busy" } });
    loadAndSettle();
    EXPECT_EQ(states, (QStringList { "loading", "error" }));
}

// After a fetch, a cache write of 80 yields one state that keeps the fetched user id and
// timestamp. The wait allows for the cache's queued push.
TEST_F(WalletBlocTest, FollowsEveryBalanceTheCacheStores)
{
    replyWallet(5, 120);
    loadAndSettle();
    const Wallet fetched = std::get<WalletLoaded>(bloc->state()).wallet;
    states.clear();

    wait(database->updateBalance(80));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !states.isEmpty(); }, 2000));
    EXPECT_EQ(states, QStringList { "loaded 80 user 5" });
    const Wallet pushed = std::get<WalletLoaded>(bloc->state()).wallet;
    EXPECT_EQ(pushed.updatedAt, fetched.updatedAt) << "only the balance changes";
    EXPECT_EQ(pushed.userId, fetched.userId);
}

// Three loads are added back to back, before any of them is answered.
TEST_F(WalletBlocTest, OverlappingLoadsLeaveOneSubscription)
{
    replyWallet(5, 120);
    bloc->add(LoadWalletEvent {});
    bloc->add(LoadWalletEvent {});
    bloc->add(LoadWalletEvent {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->is<WalletLoaded>(); }, 5000));
    // test::settled lets every pending reply and push finish before the counts below are taken.
    ASSERT_TRUE(test::settled());
    // How many of the superseded loads got as far as the server depends on when each read the cache; none
    // of their replies may count.
    const qsizetype requests = backend->requestsTo("GET", "/wallet").size();
    EXPECT_GE(requests, 1);
    EXPECT_LE(requests, 3);
    EXPECT_EQ(states.count(QStringLiteral("loaded 120 user 5")), 1) << "only the newest load's reply is applied";
    states.clear();

    // A single cache write after the overlapping loads yields exactly one state, so only one
    // subscription to the cache remains.
    wait(database->updateBalance(9));
    ASSERT_TRUE(test::settled());
    EXPECT_EQ(states, QStringList { "loaded 9 user 5" }) << "one push, one state";
}

TEST_F(WalletBlocTest, APushedBalanceBeforeAnyLoadMakesAWalletOfItsOwn)
{
    // The pushed balance is checked directly after add, with no wait. It becomes a wallet of user
    // 0 whose timestamp is within 5000 ms of now.
    bloc->add(_BalanceDbUpdatedEvent { 12 });
    ASSERT_TRUE(bloc->is<WalletLoaded>());
    const Wallet wallet = std::get<WalletLoaded>(bloc->state()).wallet;
    EXPECT_EQ(wallet.userId, 0);
    EXPECT_EQ(wallet.balance, 12);
    EXPECT_LE(qAbs(wallet.updatedAt.toMillis() - DateTime::now().toMillis()), 5000);
}

TEST_F(WalletBlocTest, ABalancePushedWhileLoadingSurvivesAFailedRequest)
{
    // The push arrives while the request waits for the backend, which then fails.
    backend->route(
        "GET", QStringLiteral("/wallet"), [this](const test::RecordedRequest &, const QRegularExpressionMatch &) {
            bloc->add(_BalanceDbUpdatedEvent { 55 });
            return test::Reply::json(500, { { "error", "down" } });
        });
    loadAndSettle();
    EXPECT_EQ(states, (QStringList { "loading", "loaded 55 user 0" }));
}

TEST_F(WalletBlocTest, SignOutShowsZeroAndTheNextSignInLoadsThroughLoading)
{
    wait(database->updateBalance(37));
    replyWallet(5, 120);
    loadAndSettle();
    states.clear();

    // Clearing the cache pushes a balance of 0; the holder keeps the fetched user 5 and shows
    // "loaded 0 user 5".
    wait(database->clearAll());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !states.isEmpty(); }, 2000));
    EXPECT_EQ(states, QStringList { "loaded 0 user 5" });

    states.clear();
    // A different account's load starts from "loading", not from the zero wallet it had shown.
    replyWallet(6, 300);
    loadAndSettle();
    EXPECT_EQ(states, (QStringList { "loading", "loaded 300 user 6" }));
}

TEST_F(WalletBlocTest, AFailingCacheReadEmitsNothing)
{
    test::LogCapture log;
    // Without init, every cache read fails. The load stops at the cached-balance read, so no state
    // is emitted and no request reaches the backend.
    LocalDatabase closed; // never opened: every read fails
    auto holder = makeBloc(closed);
    states.clear();
    holder->add(LoadWalletEvent {});
    ASSERT_TRUE(test::LogCapture::waitFor(QStringLiteral("WalletBloc: reading the cached balance failed")));
    EXPECT_TRUE(states.isEmpty());
    EXPECT_TRUE(holder->is<WalletInitial>());
    EXPECT_TRUE(backend->requestsTo("GET", "/wallet").isEmpty());
    holder->close();
}

TEST_F(WalletBlocTest, CloseStopsFollowingTheCache)
{
    replyWallet(5, 120);
    loadAndSettle();
    // After close, neither a cache write nor a new load event produces a state.
    bloc->close();
    EXPECT_FALSE(bloc->isFollowingBalance());
    states.clear();
    wait(database->updateBalance(70));
    ASSERT_TRUE(test::settled());
    EXPECT_TRUE(states.isEmpty());
    bloc->add(LoadWalletEvent {});
    ASSERT_TRUE(test::settled());
    EXPECT_TRUE(states.isEmpty());
}

TEST_F(WalletBlocTest, AResetGoesBackToInitialAndStopsFollowingTheCache)
{
    wait(database->updateBalance(37));
    replyWallet(5, 120);
    loadAndSettle();
    states.clear();

    // The reset is handled synchronously: "initial" is recorded, and the holder has stopped
    // following the cache, before any wait.
    bloc->add(ResetWalletEvent {});
    EXPECT_EQ(states, QStringList { "initial" });
    EXPECT_FALSE(bloc->isFollowingBalance());
    // The sign-out clean-up stores 0: it no longer becomes a loaded wallet of 0.
    wait(database->clearAll());
    ASSERT_TRUE(test::settled());
    EXPECT_EQ(states, QStringList { "initial" });

    // The next load starts from "initial" and follows the cache again once it is loaded.
    replyWallet(6, 300);
    loadAndSettle();
    EXPECT_EQ(states, (QStringList { "initial", "loading", "loaded 300 user 6" }));
    EXPECT_TRUE(bloc->isFollowingBalance());
}

TEST_F(WalletBlocTest, RepliesOfSupersededLoadsAreDropped)
{
    struct Case {
        const char *name;
        bool resetWhileWaiting; // else a newer load starts while the first waits
        QStringList expected;
    };
    // In both cases the first account's reply, user 5 with 120, must never be shown. A reset ends
    // at "initial", and a newer load shows its own "loading" and then user 6.
    const Case cases[] = {
        { "a sign-out while the reply travels", true, { "loading", "initial" } },
        { "a newer load wins", false, { "loading", "loading", "loaded 300 user 6" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh holder, as in LoadsFromTheCacheAndTheBackend, so the previous
        // case's states cannot leak in.
        auto fresh = makeBloc(*database);
        std::swap(fresh, bloc);
        fresh->close();
        states.clear();
        backend->clearRequests();
        // `served` is local to this iteration; the route captures it by reference and is replaced
        // in the next case.
        int served = 0;
        backend->route("GET", QStringLiteral("/wallet"),
            [&, reset = c.resetWhileWaiting](const test::RecordedRequest &, const QRegularExpressionMatch &) {
                // Only the first request triggers the reset or the newer load, from inside the
                // handler, so the reply it returns is already superseded when it arrives.
                if (++served == 1) {
                    // The first account's reply is on its way when the session ends or a newer load starts.
                    bloc->add(reset ? WalletEvent { ResetWalletEvent {} } : WalletEvent { LoadWalletEvent {} });
                    return test::Reply::json(200, walletReply(5, 120));
                }
                return test::Reply::json(200, walletReply(6, 300));
            });
        bloc->add(LoadWalletEvent {});
        // A reset needs one request and a newer load needs two. The second wait below is needed
        // because `served` reaches 2 before that reply is applied.
        ASSERT_TRUE(QTest::qWaitFor([&] { return served >= (c.resetWhileWaiting ? 1 : 2); }, 5000));
        if (!c.resetWhileWaiting) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return states.contains(QStringLiteral("loaded 300 user 6")); }, 5000));
        }
        ASSERT_TRUE(test::settled());
        EXPECT_EQ(states, c.expected);
        EXPECT_FALSE(states.contains(QStringLiteral("loaded 120 user 5")));
    }
}

} // namespace
} // namespace moxil
