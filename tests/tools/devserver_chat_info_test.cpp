// moxil-devserver answers the chat information pages with the demo account: editing (and its two refusals
// that open shared dialogs), the username with its reserved names, the message lifetime, leaving and clearing.

#include "core/utils/errors.h"
#include "data/datasources/remote/api_data_source.h"

#include "devserver_fixture.h"

#include <gtest/gtest.h>

namespace moxil {
namespace {

using test::awaitTask;

using test::refusal;

// Each test gets a server and a signed-in demo user of its own, so the edits of one test never
// meet another.
class DevServerChatInfoTest : public test::DevServerFixture { };

TEST_F(DevServerChatInfoTest, TheOwnerEditsTheChatAndMeetsBothRefusals)
{
    const Chat saved = awaitTask(api->updateChatProfile(QStringLiteral("11"), QStringLiteral("Old Town"),
        QStringLiteral("Keys"), QStringLiteral("#E53935"), QStringLiteral("🏰"), 3, true, false, 5, false));
    EXPECT_EQ(saved.name, QStringLiteral("Old Town"));
    // The values are read back through getChatById, so they were stored and not only echoed in the
    // save's reply.
    const ChatWithActions info = awaitTask(api->getChatById(QStringLiteral("11")));
    EXPECT_EQ(info.chat.background, 3);
    EXPECT_FALSE(info.chat.allowMessages);
    EXPECT_EQ(info.chat.pointCreationFee, 5);
    EXPECT_EQ(info.chat.color, QStringLiteral("#E53935"));

    // Above 1000 Tolvens the fee needs a confirmed address; the AI moderator costs more than the demo wallet.
    EXPECT_NE(refusal(api->updateChatProfile(QStringLiteral("11"), QStringLiteral("Old Town"), QString(),
                          QStringLiteral("#E53935"), std::nullopt, 0, true, true, 5000, false))
                  .find("email_not_verified"),
        std::string::npos);
    // Substring checks because the refusal text may carry more words; a body that is no object
    // gives an empty string, so find yields npos and the check fails.
    EXPECT_NE(refusal(api->updateChatProfile(QStringLiteral("11"), QStringLiteral("Old Town"), QString(),
                          QStringLiteral("#E53935"), std::nullopt, 0, true, true, 0, true))
                  .find("insufficient funds"),
        std::string::npos);
    // Not the owner: refused.
    EXPECT_EQ(refusal(api->updateChatProfile(QStringLiteral("12"), QStringLiteral("Mine"), QString(),
                  QStringLiteral("#E53935"), std::nullopt, 0, true, true, 0, false)),
        "Only the owner can edit the chat");
}

TEST_F(DevServerChatInfoTest, UsernameChangesAreReservedAndRestorable)
{
    const Chat changed = awaitTask(api->updateChatUsername(QStringLiteral("11"), QStringLiteral("old_town_2")));
    EXPECT_EQ(changed.username, QStringLiteral("old_town_2"));
    const nlohmann::json history = awaitTask(api->getChatUsernameHistory(QStringLiteral("11")));
    ASSERT_TRUE(history.is_array());
    bool reservedOld = false;
    // The chat's former name should stay reserved in the history after the change.
    for (const auto &entry : history)
        reservedOld = reservedOld || entry.value("username", std::string()) == "oldtown";
    EXPECT_TRUE(reservedOld);

    // Restoring the reserved name brings it back as the current username.
    const Chat restored = awaitTask(api->restoreChatUsername(QStringLiteral("11"), QStringLiteral("oldtown")));
    EXPECT_EQ(restored.username, QStringLiteral("oldtown"));
    EXPECT_NE(
        refusal(api->updateChatUsername(QStringLiteral("11"), QStringLiteral("kalamajacoffee"))).find("already taken"),
        std::string::npos);
    // A three-letter name is refused for funds, not for its form.
    EXPECT_NE(refusal(api->updateChatUsername(QStringLiteral("11"), QStringLiteral("abc"))).find("insufficient funds"),
        std::string::npos);
}

TEST_F(DevServerChatInfoTest, LifetimeLeaveAndClear)
{
    // The lifetime is read back through getChatById, not taken from the update's reply.
    awaitTask(api->updateChatTTL(11, 7));
    EXPECT_EQ(awaitTask(api->getChatById(QStringLiteral("11"))).chat.messageTtlDays, 7);
    // Only the listed day counts are accepted, so 14 is refused.
    EXPECT_EQ(refusal(api->updateChatTTL(11, 14)), "days must be one of 0, 1, 7, 30, 90");
    EXPECT_EQ(refusal(api->updateChatTTL(12, 7)), // a plain member of a group chat
        "Only the owner or an admin can change the message lifetime");

    EXPECT_EQ(refusal(api->leaveChat(QStringLiteral("11"))), "The owner cannot leave the chat");
    // After leaving, the chat can still be read, with the user now a guest.
    awaitTask(api->leaveChat(QStringLiteral("12")));
    EXPECT_EQ(awaitTask(api->getChatById(QStringLiteral("12"))).actions.role, QStringLiteral("guest"));

    EXPECT_EQ(refusal(api->clearChatMessages(QStringLiteral("13"))), "Only the owner can clear the history");
    awaitTask(api->clearChatMessages(QStringLiteral("11")));
    // A page of 50 from offset 0 is empty only if the whole history was cleared.
    EXPECT_TRUE(awaitTask(api->getMessagesForChat(QStringLiteral("11"), 50, 0)).isEmpty());
}

} // namespace
} // namespace moxil
