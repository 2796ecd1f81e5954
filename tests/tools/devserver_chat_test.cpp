// The dev server's conversation data as the client reads it: the Old Town chat's long history with replies,
// reactions, pins and notices, paging and a message's offset, reports, blocks and joins, and the demo peer's
// live frames over the socket.

#include "data/datasources/remote/api_data_source.h"
#include "devserver_fixture.h"

#include <QWebSocket>

#include <gtest/gtest.h>

namespace moxil {
namespace {

using test::awaitTask;

class DevServerChatTest : public test::DevServerFixture {
protected:
    QProcessEnvironment environment() const override
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MOXIL_DEMO_PEER_INTERVAL_MS"), QStringLiteral("200"));
        return env;
    }
};

TEST_F(DevServerChatTest, TheOldTownChatHasALongHistoryWithRepliesReactionsPinsAndNotices)
{
    int replies = 0, reacted = 0, pinned = 0, notices = 0, total = 0;
    QSet<QString> ids;
    for (int offset = 0;; offset += 200) {
        const QList<Message> page = awaitTask(api->getMessagesForChat(QStringLiteral("11"), 200, offset));
        for (const Message &m : page) {
            replies += m.content.startsWith(QStringLiteral("> @"));
            reacted += !m.reactions.isEmpty();
            pinned += m.isPinned;
            notices += m.type == MessageType::system;
            ids.insert(m.id);
        }
        total += int(page.size());
        if (page.size() < 200)
            break;
    }
    EXPECT_GT(total, 3000);
    EXPECT_GT(ids.size(), 3000); // the peer may post meanwhile, shifting a page by a message or two
    EXPECT_GT(replies, 100);
    EXPECT_GT(reacted, 100);
    EXPECT_GE(pinned, 3);
    EXPECT_GT(notices, 5);

    // A message deep in the history reports its offset, and the page there starts with it. The demo peer may
    // post between the requests and shift the history by one; then the check is made again.
    bool consistent = false;
    for (int attempt = 0; attempt < 3 && !consistent; ++attempt) {
        const QList<Message> deep = awaitTask(api->getMessagesForChat(QStringLiteral("11"), 1, 2500));
        ASSERT_EQ(deep.size(), 1);
        const qint64 offset = awaitTask(api->getMessageContext(deep.first().id, QStringLiteral("11")));
        const QList<Message> there = awaitTask(api->getMessagesForChat(QStringLiteral("11"), 1, offset));
        consistent = offset == 2500 && there.size() == 1 && there.first().id == deep.first().id;
    }
    EXPECT_TRUE(consistent);
}

TEST_F(DevServerChatTest, ReportsBlocksAndJoinsAreAnswered)
{
    const QList<Message> page = awaitTask(api->getMessagesForChat(QStringLiteral("11"), 5, 0));
    ASSERT_FALSE(page.isEmpty());
    EXPECT_NO_THROW(awaitTask(api->reportMessage(page.first().id, QStringLiteral("spam"))));
    EXPECT_ANY_THROW(awaitTask(api->reportMessage(QStringLiteral("999999999"), QStringLiteral("spam"))));
    EXPECT_NO_THROW(awaitTask(api->blockUser(page.first().senderId)));
    EXPECT_NO_THROW(awaitTask(api->joinChatAsMember(QStringLiteral("11"))));
}

TEST_F(DevServerChatTest, TheDemoPeerWritesIntoTheChatOverTheSocket)
{
    const std::optional<QString> token = awaitTask(api->getToken());
    ASSERT_TRUE(token);
    QWebSocket socket;
    QStringList types;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, [&](const QString &text) {
        const nlohmann::json frame = nlohmann::json::parse(text.toStdString(), nullptr, false);
        if (frame.is_object() && frame.contains("data") && frame["data"].value("chat_id", nlohmann::json()) == 11)
            types << QString::fromStdString(frame.value("type", std::string()));
    });
    socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/socket.io?token=%2").arg(port).arg(*token)));
    ASSERT_TRUE(test::eventually([&] { return types.contains(QStringLiteral("new_message")); }, 10000));
    const int before = int(awaitTask(api->getMessagesForChat(QStringLiteral("11"), 1, 0)).size());
    EXPECT_EQ(before, 1);
    ASSERT_TRUE(test::eventually([&] { return types.contains(QStringLiteral("message_reaction")); }, 10000));
}

} // namespace
} // namespace moxil
