// A change set answered before a message was deleted, and applied after the deletion event: the message
// stays deleted.

#include "sync_test_support.h"

namespace moxil::test {
namespace {

using nlohmann::json;

class SyncStaleAnswerTest : public SyncTest { };

TEST_F(SyncStaleAnswerTest, AMessageDeletedWhileTheChangeSetTravelsStaysDeleted)
{
    wait(db->upsertChat(Chat::fromJson(chatJson(7))));
    wait(db->insertMessages(
        { Message::fromJson(messageJson("gone", "7")), Message::fromJson(messageJson("kept", "7")) }));
    service->_subscribeToSocket();
    // The backend answers with both messages as they stood; "gone" is deleted right after, and its event
    // reaches the client before the answer does.
    const std::string cursor = "2030-01-01T00:05:00.000Z";
    backend->route("GET", QStringLiteral("/sync"), [&](const RecordedRequest &, const auto &) {
        push("delete_message", { { "message_id", "gone" }, { "chat_id", "7" } });
        return Reply::json(200,
            { { "data",
                { { "chats", { chatJson(7) } }, { "messages", { messageJson("gone", "7"), messageJson("kept", "7") } },
                    { "sync_at", cursor } } } });
    });

    wait(service->forceSync());
    drainCache();

    EXPECT_EQ(messageIds(QStringLiteral("7")), QStringList { QStringLiteral("kept") });
    EXPECT_EQ(wait(db->getSyncMeta()), QString::fromStdString(cursor));

    // A later change set that carries the message again (the backend has it back) is applied as it stands.
    backend->route("GET", QStringLiteral("/sync"), [&](const RecordedRequest &, const auto &) {
        return Reply::json(
            200, { { "data", { { "messages", { messageJson("gone", "7") } }, { "sync_at", cursor } } } });
    });
    wait(service->forceSync());
    EXPECT_EQ(messageIds(QStringLiteral("7")), (QStringList { QStringLiteral("gone"), QStringLiteral("kept") }));
}

} // namespace
} // namespace moxil::test
