// Started without a backend: the first synchronisation fails, the link keeps trying, and when the backend
// is reachable and the link opens for the first time, what was posted meanwhile is fetched.

#include "sync_test_support.h"

#include <QTcpServer>

#include <chrono>

namespace moxil::test {
namespace {

using nlohmann::json;

// A loopback address where nothing listens: every connection is refused.
QString unreachableBaseUrl()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("http://127.0.0.1:%1/api").arg(port);
}

class SyncOfflineStartTest : public SyncTest { };

TEST_F(SyncOfflineStartTest, TheFirstOpenOfTheLinkAfterAFailedSynchronisationSynchronises)
{
    const FakeBackend::Account *alice = backend->accountByEmail(QString::fromLatin1(FakeBackend::knownEmail));
    storeToken(backend->issueToken(alice->id));
    socket->setReconnectInterval([](int) { return std::chrono::milliseconds(50); });
    const std::string cursor = "2030-01-01T00:05:00.000Z";
    backend->setSyncReply({ { "data",
        { { "chats", { chatJson(7) } }, { "messages", { messageJson("meanwhile", "7") } }, { "sync_at", cursor } } } });

    qputenv("MOXIL_API_BASE_URL", unreachableBaseUrl().toUtf8());
    LogCapture log;
    wait(service->initialize(alice->id));
    ASSERT_TRUE(eventually([&] {
        return !log.linesStartingWith(QStringLiteral("[SyncService] Sync endpoint failed")).isEmpty()
            && socket->isReconnectPending();
    }));
    EXPECT_FALSE(socket->isConnected());
    EXPECT_EQ(wait(db->getSyncMeta()), std::nullopt);

    // The backend becomes reachable; the link opens for the first time since initialize().
    qputenv("MOXIL_API_BASE_URL", backend->baseUrl().toUtf8());
    ASSERT_TRUE(eventually([&] { return socket->isConnected(); }));
    ASSERT_TRUE(eventually([&] { return wait(db->getSyncMeta()) == QString::fromStdString(cursor); }));
    EXPECT_EQ(messageIds(QStringLiteral("7")), QStringList { QStringLiteral("meanwhile") });
    EXPECT_EQ(backend->requestsTo("GET", QStringLiteral("/sync")).size(), 1);
}

} // namespace
} // namespace moxil::test
