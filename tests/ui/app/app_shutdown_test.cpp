// The application started, signed in and stopped several times in one process, as the harnesses do: every stop
// releases the network stack (the REST client and each thread of Qt's network managers) while the application
// object still exists, also when the application still waits for answers or shows a page then. A network thread left running
// while the application object is destroyed crashed test programs now and then on their way out. What a stop
// cannot release (a REST client something still holds) it names, so that the harnesses can fail on it.

#include "ui/journey/journey_fixture.h"

#include "core/di/service_locator.h"
#include "core/utils/background_task.h"
#include "core/utils/network_threads.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "data/datasources/remote/requests_in_flight.h"
#include "data/sync/sync_service.h"
#include "presentation/app/app_entry.h"
#include "presentation/bloc/profile/profile_bloc.h"
#include "presentation/pages/profile/profile_page.h"
#include "support/backend_test.h"
#include "support/fake_backend.h"
#include "support/stop_checks.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace moxil {
namespace {

// What the application has going when it stops, one round each.
enum class Going {
    nothing,
    aSyncJustStarted, // started right before the stop: it waits for the cache or the token, no request sent yet
    theProfileTab, // the profile on screen, loaded: its state holder keeps the user repository
};

struct Round {
    const char *what;
    std::vector<std::pair<QByteArray, QString>> held; // requests whose answers the server holds back
    Going going;
};

const Round rounds[] = {
    { "the first synchronisation waits for its answer", { { "GET", QStringLiteral("/sync") } }, Going::nothing },
    { "the balance and the unread count wait for theirs",
        { { "GET", QStringLiteral("/wallet") }, { "GET", QStringLiteral("/notifications/unread-count") } },
        Going::nothing },
    { "a synchronisation has not sent its request", {}, Going::aSyncJustStarted },
    { "the profile tab is open", {}, Going::theProfileTab },
};

class AppShutdown : public test::JourneyFixture {};

TEST_F(AppShutdown, EveryStopReleasesTheNetworkStack)
{
    for (const Round &round : rounds) {
        SCOPED_TRACE(round.what);
        for (const auto &[method, path] : round.held)
            backend().holdNext(method, path);
        ASSERT_NO_FATAL_FAILURE(signIn(round.held.empty()));
        ASSERT_TRUE(waitFor([&] { return backend().heldCount() == int(round.held.size()); }))
            << backend().heldCount() << " answers held";
        const std::weak_ptr<HttpClient> client = sl.get<HttpClient>();
        const std::weak_ptr<ApiDataSource> api = sl.get<ApiDataSource>();
        ASSERT_GT(liveNetworkThreads(), 0);
        if (round.going == Going::theProfileTab) {
            ASSERT_TRUE(click(QStringLiteral("navProfile")));
            ASSERT_NE(waitShown<ProfilePage>(), nullptr);
            ASSERT_TRUE(waitFor([] { return requestsInFlight() == 0; }));
        } else if (round.going == Going::aSyncJustStarted) {
            startDetached(sl.get<SyncService>()->forceSync());
        }

        // The dev server stays up, and what it holds back stays held: nothing ends by its hand.
        stopApplication();
        EXPECT_EQ(requestsInFlight(), 0);
        EXPECT_TRUE(api.expired()) << "held " << api.use_count() << " times";
        EXPECT_TRUE(client.expired()) << "held " << client.use_count() << " times";
        // A manager waits for its thread's loop to end; the system task ends a moment later.
        EXPECT_TRUE(waitFor([] { return liveNetworkThreads() == 0; })) << liveNetworkThreads() << " network threads";

        TearDown();
        ASSERT_NO_FATAL_FAILURE(SetUp());
    }
}

class AppShutdownAnswer : public test::BackendTest {};

// A REST client still held when the application stops is named by its holder in what the stop answers, beside the
// thread of its network manager; once let go, the next stop names nothing.
TEST_F(AppShutdownAnswer, NamesARestClientStillHeldByItsHolder)
{
    const QString holder = QStringLiteral("a test holding its client past the stop");
    auto client = std::make_shared<HttpClient>(holder);
    // An answered request: the client's network manager now runs its thread.
    backend->reply("GET", QStringLiteral("/ping"), 200, nlohmann::json::object());
    wait(client->send("GET", QUrl(backend->baseUrl() + QStringLiteral("/ping"))));
    ASSERT_GT(liveNetworkThreads(), 0);

    const QStringList outlived = appShutdown();
    const std::string named = outlived.join(QStringLiteral("; ")).toStdString();
    const auto namesHolder = [&](const QString &entry) { return entry.contains(holder); };
    EXPECT_EQ(std::count_if(outlived.cbegin(), outlived.cend(), namesHolder), 1) << named;
    EXPECT_TRUE(std::any_of(outlived.cbegin(), outlived.cend(),
        [](const QString &entry) { return entry.contains(QLatin1String("network thread")); }))
        << named;

    client.reset();
    test::expectNothingOutlived(appShutdown());
}

} // namespace
} // namespace moxil
