// The application started, signed in and stopped several times in one process, as the harnesses do: every stop
// releases the network stack (the REST client and each thread of Qt's network managers) while the application
// object still exists. A network thread left running while the application object is destroyed crashed test
// programs now and then on their way out.

#include "ui/journey/journey_fixture.h"

#include "core/di/service_locator.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace moxil {
namespace {

// Threads of this process that Qt's network managers started (Qt names them "QNetworkAccessManager thread";
// the system keeps the first 15 characters).
int networkThreads()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    int count = 0;
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && name.readAll().startsWith("QNetworkAccess"))
            ++count;
    }
    return count;
}

class AppShutdown : public test::JourneyFixture {};

TEST_F(AppShutdown, EveryStopReleasesTheNetworkStack)
{
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(signIn());
        const std::weak_ptr<HttpClient> client = sl.get<HttpClient>();
        const std::weak_ptr<ApiDataSource> api = sl.get<ApiDataSource>();
        ASSERT_GT(networkThreads(), 0);

        TearDown(); // the window goes, then appShutdown()
        EXPECT_TRUE(api.expired()) << "held " << api.use_count() << " times";
        EXPECT_TRUE(client.expired()) << "held " << client.use_count() << " times";
        EXPECT_EQ(networkThreads(), 0);

        ASSERT_NO_FATAL_FAILURE(SetUp());
    }
}

} // namespace
} // namespace moxil
