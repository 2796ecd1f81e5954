// The real link against FakeBackend's web socket: events pushed by the server reach the cache, and a
// message posted while the link was down is fetched once the link has come back by itself.

#include "sync_test_support.h"

namespace moxil::test {
namespace {

using nlohmann::json;

class SyncReconnectTest : public SyncTest {
protected:
    std::int64_t signIn()
    {
        const FakeBackend::Account *alice = backend->accountByEmail(QString::fromLatin1(FakeBackend::knownEmail));
        storeToken(backend->issueToken(alice->id));
        return alice->id;
    }

    std::int64_t messagesInChat(const QString &chatId)
    {
        return column(QStringLiteral("SELECT COUNT(*) FROM messages WHERE chat_id = ?"), {chatId}).value(0).toLongLong();
    }
};

TEST_F(SyncReconnectTest, AMessagePostedWhileTheLinkIsDownIsInTheCacheAfterItComesBack)
{
    const std::int64_t userId = signIn();
    const std::string firstCursor = "2030-01-01T00:00:00.000Z";
    const std::string secondCursor = "2030-01-01T00:05:00.000Z";
    backend->setSyncReply({{"data",
                            {{"chats", {chatJson(7)}},
                             {"messages", {messageJson("before", "7")}},
                             {"sync_at", firstCursor}}}});

    wait(service->initialize(userId));
    ASSERT_TRUE(eventually([&] {
        return socket->isConnected() && wait(db->getSyncMeta()) == QString::fromStdString(firstCursor);
    }));
    // The first open of the link is no reconnect: one synchronisation so far.
    ASSERT_TRUE(settled());
    EXPECT_EQ(backend->requestsTo("GET", QStringLiteral("/sync")).size(), 1);

    // While the link is up, the server pushes a message.
    const json live = with(messageJson("live", "7"), "sender_id", 2);
    backend->pushJson({{"type", "new_message"}, {"data", live}});
    ASSERT_TRUE(eventually([&] { return cachedMessage(QStringLiteral("7"), QStringLiteral("live")).has_value(); }));

    // The server drops the link; a message is posted while it is down, so only the change set holds it
    // (with the live one again, as the backend's window starts at the cursor).
    backend->dropSocketConnections(true);
    ASSERT_TRUE(eventually([&] { return !socket->isConnected(); }));
    const json missed = with(messageJson("missed", "7"), "sender_id", 2);
    backend->setSyncReply({{"data", {{"messages", {missed, live}}, {"sync_at", secondCursor}}}});
    backend->clearRequests();

    // The link comes back after its back-off, without help, and synchronises from the cursor.
    ASSERT_TRUE(eventually([&] { return wait(db->getSyncMeta()) == QString::fromStdString(secondCursor); }, 15000));
    EXPECT_TRUE(socket->isConnected());
    const auto syncs = backend->requestsTo("GET", QStringLiteral("/sync"));
    ASSERT_EQ(syncs.size(), 1);
    EXPECT_EQ(syncs.first().query.queryItemValue(QStringLiteral("since"), QUrl::FullyDecoded),
              QString::fromStdString(firstCursor));

    EXPECT_EQ(messageIds(QStringLiteral("7")),
              (QStringList{QStringLiteral("before"), QStringLiteral("live"), QStringLiteral("missed")}));
    EXPECT_EQ(messagesInChat(QStringLiteral("7")), 3);
    EXPECT_EQ(cachedMessage(QStringLiteral("7"), QStringLiteral("missed"))->content, QStringLiteral("hi missed"));
}

} // namespace
} // namespace moxil::test
