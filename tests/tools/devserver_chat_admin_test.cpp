// moxil-devserver's chat administration and chat creation, through the client's own operations: bans by
// username and their lifting, a member's role and rights, deleting a user's messages, and founding a chat
// with its price and refusals (taken square, empty wallet, unconfirmed e-mail).

#include "core/utils/errors.h"
#include "data/datasources/remote/api_data_source.h"
#include "devserver_fixture.h"
#include "support/test_stores.h"
#include "support/wait.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace moxil {
namespace {

using test::awaitTask;

// A fixture of its own, not DevServerFixture: SetUp starts no server, so a test picks the
// program's options through startAndSignIn and may restart it within one test.
class DevServerChatAdminTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::useTemporaryPreferences();
        // A new MemorySecureStore is installed for each test before startAndSignIn signs in.
        SecureStore::setInstance(std::make_shared<test::MemorySecureStore>());
    }

    void TearDown() override
    {
        qunsetenv("MOXIL_API_BASE_URL");
        // stopDevServer returns at once when no process runs, which lets a test call TearDown
        // before each restart and again at its end.
        test::stopDevServer(server);
    }

    // Starts the program on a free port with `options`, points the client at it and signs the demo user in.
    void startAndSignIn(const QStringList &options = {})
    {
        // "--port 0" comes first and the options follow, e.g. {"--no-funds"} gives "--port 0
        // --no-funds"; startDevServer reads the port the program picked from its first line.
        const quint16 port
            = test::startDevServer(server, QStringList { QStringLiteral("--port"), QStringLiteral("0") } + options);
        // On 0 (startDevServer has already added a failure) this returns from the helper only,
        // before the client is pointed anywhere.
        ASSERT_NE(port, 0);
        // Set anew on each start because every restart brings a new port.
        qputenv("MOXIL_API_BASE_URL", QStringLiteral("http://127.0.0.1:%1/api").arg(port).toUtf8());
        awaitTask(api.login(QStringLiteral("demo@moxil.app"), QStringLiteral("moxil-demo")));
    }

    // The backend's "error" text of a refused call.
    template<typename Call> QString refusal(Call call)
    {
        try {
            // A failure other than HttpError is not caught and leaves the test with that
            // exception.
            awaitTask(call());
        } catch (const HttpError &error) {
            // A body {"error":"This user is not blocked"} gives that text; an object without
            // "error" gives an empty string; a body that is no object gives "(no text)".
            return error.body().is_object() ? QString::fromStdString(error.body().value("error", std::string()))
                                            : QStringLiteral("(no text)");
        }
        // Lets an EXPECT_EQ against a refusal text show that the call went through.
        return QStringLiteral("(accepted)");
    }

    QProcess server;
    // Built once per test and kept across restarts; each startAndSignIn signs it in again.
    ApiDataSource api { std::make_shared<HttpClient>() };
};

QStringList bannedNames(const nlohmann::json &bans)
{
    QStringList names;
    // A ban without a username adds an empty name.
    for (const nlohmann::json &ban : bans)
        names << QString::fromStdString(ban["banned_user"].value("username", std::string()));
    return names;
}

TEST_F(DevServerChatAdminTest, BansRolesAndMessagesOfTheDemoChat)
{
    startAndSignIn();
    const QString chat = QStringLiteral("11");
    const QStringList seeded = bannedNames(awaitTask(api.getChatBans(chat)));
    // The ban list starts with a seeded ban, so the list is read before any change is made.
    EXPECT_TRUE(seeded.contains(QStringLiteral("mikk")));

    const qint64 sofia = awaitTask(api.getUserIdByUsername(QStringLiteral("@sofia")));
    // Banning and unbanning make a round trip that the list shows each way; a second unban is then
    // refused.
    awaitTask(api.banChatMember(chat, sofia, false, QStringLiteral("flood"), 2));
    EXPECT_TRUE(bannedNames(awaitTask(api.getChatBans(chat))).contains(QStringLiteral("sofia")));
    awaitTask(api.unbanChatMember(chat, sofia));
    EXPECT_FALSE(bannedNames(awaitTask(api.getChatBans(chat))).contains(QStringLiteral("sofia")));
    EXPECT_EQ(refusal([&] { return api.unbanChatMember(chat, sofia); }), QStringLiteral("This user is not blocked"));
    const qint64 demo = awaitTask(api.getUserIdByUsername(QStringLiteral("demo")));
    EXPECT_EQ(
        refusal([&] { return api.banChatMember(chat, demo, true); }), QStringLiteral("You cannot block yourself"));

    // A role and rights set by the owner come back as set; the owner's own role stays.
    awaitTask(
        api.updateChatMember(chat, sofia, QStringLiteral("moderator"), true, false, false, true, true, false, false));
    // The rights are read back through the members list, not taken from the update's reply; only
    // the role and three of the rights are compared.
    const QList<ChatMember> members = awaitTask(api.getChatMembers(chat));
    const auto found
        = std::find_if(members.cbegin(), members.cend(), [&](const ChatMember &m) { return m.userId == sofia; });
    // Stops before `found` could be dereferenced at the end of the list.
    ASSERT_NE(found, members.cend());
    EXPECT_EQ(found->role, QStringLiteral("moderator"));
    EXPECT_TRUE(found->canDeleteMessages);
    EXPECT_FALSE(found->canPinMessages);
    EXPECT_TRUE(found->canBlockUsers);
    EXPECT_EQ(refusal([&] {
        return api.updateChatMember(
            chat, demo, QStringLiteral("member"), false, false, false, false, false, false, false);
    }),
        QStringLiteral("The owner's role cannot be changed"));

    awaitTask(api.deleteUserMessages(chat, sofia));
    // Only the newest 200 messages are checked.
    for (const Message &message : awaitTask(api.getMessagesForChat(chat, 200, 0)))
        EXPECT_NE(message.senderId, sofia);
}

TEST_F(DevServerChatAdminTest, FoundingAChatCostsOneTolvenAndAnOccupiedSquareIsRefused)
{
    startAndSignIn();
    const qint64 before = awaitTask(api.getUserWallet()).balance;
    const Chat created = awaitTask(
        api.createChat(QStringLiteral("Harbour"), QStringLiteral("#45B7D1"), QStringLiteral("⚓"), 59.4405, 24.755));
    EXPECT_EQ(created.name, QStringLiteral("Harbour"));
    // The balance is read before and after the creation, so exactly one Tolven was charged.
    EXPECT_EQ(awaitTask(api.getUserWallet()).balance, before - 1);
    // Coordinates close to the first chat's and refused as its square.
    EXPECT_EQ(refusal([&] {
        return api.createChat(
            QStringLiteral("Again"), QStringLiteral("#45B7D1"), QStringLiteral("⚓"), 59.4401, 24.7501);
    }),
        QStringLiteral("This location is already occupied by another chat"));
}

TEST_F(DevServerChatAdminTest, RefusalsOfAnEmptyWalletAndAnUnconfirmedAddress)
{
    struct Case {
        const char *option;
        const char *refusal;
    };
    for (const Case &c :
        { Case { "--no-funds", "insufficient funds" }, Case { "--unverified-email", "email_not_verified" } }) {
        SCOPED_TRACE(c.option);
        // In the first round no server runs yet and only the variable is unset; in the second
        // round this stops the first server, and the last one is stopped by the framework's
        // TearDown.
        TearDown();
        startAndSignIn({ QString::fromLatin1(c.option) });
        EXPECT_EQ(refusal([&] {
            return api.createChat(
                QStringLiteral("Harbour"), QStringLiteral("#45B7D1"), QStringLiteral("⚓"), 59.4405, 24.755);
        }),
            QString::fromLatin1(c.refusal));
    }
}

} // namespace
} // namespace moxil
