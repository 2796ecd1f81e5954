// The state holders of bans, roles, moderation and chat creation against the fake backend.

#include "presentation/bloc/chat_admin/chat_bans_bloc.h"
#include "presentation/bloc/chat_admin/chat_members_bloc.h"
#include "presentation/bloc/chat_admin/chat_moderation_bloc.h"
#include "presentation/bloc/chat_create/chat_creation_bloc.h"
#include "ui/chat_admin/chat_admin_fixture.h"

#include <QSignalSpy>

namespace moxil {
namespace {

using test::json;

// Chat 11 is the chat under test in every case below.
const QString bansPath = QStringLiteral("/chats/11/bans");
const QString membersPath = QStringLiteral("/chats/11/members");

// The request body as sent, parsed as JSON so key order does not matter in comparisons.
json bodyOf(const test::RecordedRequest &request)
{
    return json::parse(request.rawBody.toStdString());
}

class ChatAdminBlocsTest : public test::ChatAdminTest { };

TEST_F(ChatAdminBlocsTest, BansLoadAndABanLooksTheNameUpFirst)
{
    // The second ban has no user_id, so it cannot be unbanned. The lookup answers with the id as
    // 4.0; the ban then goes to member 4, so a whole-number double is taken as the id.
    backend->reply("GET", bansPath, 200,
        { { "data", json::array({ { { "user_id", 8 }, { "is_permanent", true } }, { { "reason", "no id" } } }) } });
    backend->reply("GET", QStringLiteral("/routing/user/jaan"), 200, { { "data", { { "id", 4.0 } } } });
    backend->reply("POST", QStringLiteral("/chats/11/members/4/ban"), 200, { { "message", "OK" } });
    ChatBansBloc bloc(QStringLiteral("11"), api);
    // A new holder starts in the loading state before any load is asked for.
    EXPECT_TRUE(bloc.state().loading);
    bloc.add(LoadBansEvent {});
    ASSERT_TRUE(test::eventually([&] { return !bloc.state().loading; }));
    ASSERT_EQ(bloc.state().bans.size(), 2);
    EXPECT_EQ(bloc.state().bans[0].userId, 8);
    EXPECT_FALSE(bloc.state().bans[1].canUnban());

    struct Case {
        const char *name;
        bool permanent;
        std::optional<QString> reason;
        json expected;
    };
    // The reason is trimmed and left out when blank. duration_hours is sent only for a temporary
    // ban. The body must hold exactly the listed keys.
    const std::vector<Case> cases = {
        { "temporary with a reason", false, QStringLiteral("  flood  "),
            { { "is_permanent", false }, { "reason", "flood" }, { "duration_hours", 24 } } },
        { "permanent, blank reason", true, QStringLiteral("   "), { { "is_permanent", true } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the log makes the reload check below see only the GET that follows this ban.
        backend->clearRequests();
        QSignalSpy finished(&bloc, &ChatBansBloc::banFinished);
        // The typed name is trimmed and its leading @ dropped before the lookup, which is why the
        // lookup path ends in jaan.
        bloc.add(BanUserEvent { QStringLiteral("  @jaan "), c.permanent, c.reason, 24 });
        ASSERT_TRUE(finished.wait(5000));
        EXPECT_TRUE(finished.at(0).at(0).toBool());
        const auto posts = backend->requestsTo("POST", QStringLiteral("/chats/11/members/4/ban"));
        ASSERT_EQ(posts.size(), 1);
        EXPECT_EQ(bodyOf(posts[0]), c.expected);
        // A successful ban reloads the list.
        EXPECT_TRUE(test::eventually([&] { return !backend->requestsTo("GET", bansPath).isEmpty(); }));
    }
}

TEST_F(ChatAdminBlocsTest, AFailedLookupBansNobody)
{
    // The lookup's error text becomes the second argument of banFinished. No ban request may
    // follow it.
    backend->reply("GET", QStringLiteral("/routing/user/ghost"), 404, { { "error", "User not found" } });
    ChatBansBloc bloc(QStringLiteral("11"), api);
    QSignalSpy finished(&bloc, &ChatBansBloc::banFinished);
    bloc.add(BanUserEvent { QStringLiteral("ghost"), true, std::nullopt, std::nullopt });
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_EQ(finished.at(0).at(1).toString(), QStringLiteral("User not found"));
    for (const auto &request : backend->requests())
        EXPECT_NE(request.method, QByteArray("POST")) << request.path.toStdString();
}

TEST_F(ChatAdminBlocsTest, AnUnbanRemovesAndReloadsARefusalSaysWhy)
{
    backend->reply("GET", bansPath, 200, { { "data", json::array() } });
    backend->reply("DELETE", QStringLiteral("/chats/11/members/8/ban"), 200, { { "message", "OK" } });
    backend->reply("DELETE", QStringLiteral("/chats/11/members/9/ban"), 403, { { "error", "Not allowed" } });
    ChatBansBloc bloc(QStringLiteral("11"), api);
    QSignalSpy finished(&bloc, &ChatBansBloc::unbanFinished);
    bloc.add(UnbanUserEvent { 8 });
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_TRUE(test::eventually([&] { return !backend->requestsTo("GET", bansPath).isEmpty(); }));
    // Clearing the log makes the final check see only requests sent after the refused unban.
    backend->clearRequests();
    bloc.add(UnbanUserEvent { 9 });
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(finished.at(1).at(0).toBool());
    EXPECT_EQ(finished.at(1).at(1).toString(), QStringLiteral("Not allowed"));
    // test::settled waits for pending work, so the absence of a list reload means something.
    ASSERT_TRUE(test::settled());
    EXPECT_TRUE(backend->requestsTo("GET", bansPath).isEmpty()) << "a refused unban keeps the list as it is";
}

TEST_F(ChatAdminBlocsTest, MembersLoadAndASaveSendsEveryKey)
{
    // The second member carries a nested user and the role text "banned", which is kept as given.
    backend->reply("GET", membersPath, 200,
        { { "data",
            json::array({ { { "id", 1 }, { "chat_id", 11 }, { "user_id", 2 }, { "role", "owner" } },
                { { "id", 2 }, { "chat_id", 11 }, { "user_id", 8 }, { "role", "banned" },
                    { "user", test::userJson(8, "mikk", "Mikk") } } }) } });
    backend->reply("PUT", QStringLiteral("/chats/11/members/8"), 200, { { "message", "OK" } });
    backend->reply(
        "PUT", QStringLiteral("/chats/11/members/2"), 403, { { "error", "The owner's role cannot be changed" } });
    ChatMembersBloc bloc(QStringLiteral("11"), api);
    bloc.add(LoadMembersEvent {});
    ASSERT_TRUE(test::eventually([&] { return !bloc.state().loading; }));
    ASSERT_EQ(bloc.state().members.size(), 2) << bloc.state().error.value_or(QString()).toStdString();
    EXPECT_EQ(bloc.state().members[1].role, QStringLiteral("banned"));

    QSignalSpy finished(&bloc, &ChatMembersBloc::saveFinished);
    // The form is built from the loaded member with one permission changed. The request body must
    // equal form.toBody() byte for byte, so the whole form is sent, not only the changed key.
    MemberEditForm form = MemberEditForm::fromMember(bloc.state().members[1]);
    form.canPinMessages = true;
    backend->clearRequests();
    bloc.add(SaveMemberEvent { 8, form });
    ASSERT_TRUE(finished.wait(5000));
    // saveFinished carries success as argument 1 and the backend's error text as argument 2.
    EXPECT_TRUE(finished.at(0).at(1).toBool());
    const auto puts = backend->requestsTo("PUT", QStringLiteral("/chats/11/members/8"));
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(puts[0].rawBody.toStdString(), form.toBody().dump());
    EXPECT_TRUE(test::eventually([&] { return !backend->requestsTo("GET", membersPath).isEmpty(); }));

    // The same form sent for the owner, member 2, is refused with 403, and the refusal's text is
    // passed on.
    bloc.add(SaveMemberEvent { 2, form });
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(finished.at(1).at(1).toBool());
    EXPECT_EQ(finished.at(1).at(2).toString(), QStringLiteral("The owner's role cannot be changed"));
}

TEST_F(ChatAdminBlocsTest, ALoadFailureKeepsTheTextAndALaterLoadWins)
{
    const auto membersReply = [](int count) {
        json list = json::array();
        for (int i = 1; i <= count; ++i)
            list.push_back({ { "id", i }, { "chat_id", 11 }, { "user_id", i + 1 }, { "role", "member" } });
        return json { { "data", list } };
    };
    backend->reply("GET", membersPath, 200, membersReply(1));
    ChatMembersBloc bloc(QStringLiteral("11"), api);
    bloc.add(LoadMembersEvent {});
    ASSERT_TRUE(test::eventually([&] { return !bloc.state().loading; }));
    ASSERT_EQ(bloc.state().members.size(), 1);

    // A failed load shows the backend's text beside the list shown before.
    backend->reply("GET", membersPath, 500, { { "error", "database down" } });
    bloc.add(LoadMembersEvent {});
    ASSERT_TRUE(test::eventually([&] { return !bloc.state().loading; }));
    ASSERT_TRUE(bloc.state().error);
    EXPECT_EQ(*bloc.state().error, QStringLiteral("database down"));
    EXPECT_EQ(bloc.state().members.size(), 1);

    // Of two overlapping loads the later one decides: the earlier one's failure, arriving last, is dropped.
    backend->holdNext("GET", membersPath);
    bloc.add(LoadMembersEvent {});
    ASSERT_TRUE(test::eventually([&] { return backend->heldCount() == 1; }));
    backend->reply("GET", membersPath, 200, membersReply(2));
    bloc.add(LoadMembersEvent {});
    ASSERT_TRUE(test::eventually([&] { return !bloc.state().loading; }));
    ASSERT_EQ(bloc.state().members.size(), 2);
    ASSERT_FALSE(bloc.state().error);

    // The held request is answered now, after the later load has already won. Its result must
    // leave the state untouched. detachedTasksEnded waits until that stale task has run out.
    backend->releaseHeld();
    ASSERT_TRUE(test::detachedTasksEnded());
    EXPECT_FALSE(bloc.state().loading);
    EXPECT_FALSE(bloc.state().error) << bloc.state().error.value_or(QString()).toStdString();
    EXPECT_EQ(bloc.state().members.size(), 2);
}

TEST_F(ChatAdminBlocsTest, ModerationResolvesThenActsOnce)
{
    backend->reply("GET", QStringLiteral("/routing/user/maria"), 200, { { "data", { { "id", 3 } } } });
    backend->reply("GET", QStringLiteral("/routing/user/nobody"), 404, { { "error", "User not found" } });
    backend->reply("POST", QStringLiteral("/chats/11/members/3/ban"), 200, { { "message", "OK" } });
    backend->reply("DELETE", QStringLiteral("/chats/11/members/3/messages"), 200, { { "message", "OK" } });
    ChatModerationBloc bloc(QStringLiteral("11"), api);
    QSignalSpy missing(&bloc, &ChatModerationBloc::usernameMissing);
    QSignalSpy notFound(&bloc, &ChatModerationBloc::userNotFound);
    QSignalSpy hours(&bloc, &ChatModerationBloc::bannedForHours);
    QSignalSpy permanent(&bloc, &ChatModerationBloc::bannedPermanently);
    QSignalSpy deleted(&bloc, &ChatModerationBloc::messagesDeleted);

    // A blank name is rejected at once, with no request. The signal count is checked without
    // waiting.
    bloc.add(PermanentBanEvent { QStringLiteral("   "), std::nullopt });
    EXPECT_EQ(missing.size(), 1);
    bloc.add(TemporaryBlockEvent { QStringLiteral("@nobody"), 5, std::nullopt });
    ASSERT_TRUE(notFound.wait(5000));

    // The reason " " is blank and so left out of the ban body. The permanent ban added straight
    // after is dropped while this one runs, leaving one POST.
    bloc.add(TemporaryBlockEvent { QStringLiteral("@maria"), 5, QStringLiteral(" ") });
    // While the first action runs, a second one is not started.
    bloc.add(PermanentBanEvent { QStringLiteral("@maria"), QStringLiteral("spam") });
    ASSERT_TRUE(hours.wait(5000));
    EXPECT_EQ(hours.at(0).at(0).toLongLong(), 5);
    EXPECT_FALSE(bloc.state().busy);
    auto posts = backend->requestsTo("POST", QStringLiteral("/chats/11/members/3/ban"));
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(bodyOf(posts[0]), json({ { "is_permanent", false }, { "duration_hours", 5 } }));

    // A name without @ resolves to the same user, and the second ban's body carries the reason.
    bloc.add(PermanentBanEvent { QStringLiteral("maria"), QStringLiteral("spam") });
    ASSERT_TRUE(permanent.wait(5000));
    posts = backend->requestsTo("POST", QStringLiteral("/chats/11/members/3/ban"));
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(bodyOf(posts[1]), json({ { "is_permanent", true }, { "reason", "spam" } }));

    bloc.add(DeleteUserMessagesEvent { QStringLiteral("@maria") });
    ASSERT_TRUE(deleted.wait(5000));
    EXPECT_EQ(backend->requestsTo("DELETE", QStringLiteral("/chats/11/members/3/messages")).size(), 1);
}

TEST_F(ChatAdminBlocsTest, CreationRunsOnceAndClassifiesRefusals)
{
    // Every POST to /chats is counted and answered with nextStatus and nextReply. The loop below
    // changes those to produce each refusal.
    int posts = 0;
    json nextReply = { { "data",
        { { "id", 101 }, { "name", "Harbour" }, { "owner_id", 2 }, { "color", "#FF6B6B" }, { "icon", "⚓" },
            { "created_at", "2026-01-01T00:00:00Z" }, { "updated_at", "2026-01-01T00:00:00Z" } } } };
    int nextStatus = 200;
    backend->route(
        "POST", QStringLiteral("/chats"), [&](const test::RecordedRequest &, const QRegularExpressionMatch &) {
            ++posts;
            return test::Reply::json(nextStatus, nextReply);
        });
    ChatCreationBloc bloc(sl.get<CreateChatUsecase>(), sl.get<WalletRepository>());
    // The description is nullopt here and is sent as JSON null. The point's coordinates are sent
    // as latitude and longitude.
    chatcreation::CreateChatEvent event { GeoPoint { 59.435, 24.745 }, QStringLiteral("Harbour"), std::nullopt,
        QStringLiteral("#FF6B6B"), 0, QStringLiteral("⚓") };
    bloc.add(event);
    bloc.add(event); // a second press while the first runs
    // The holder switches to loading as soon as the event is added. The second press, made while
    // loading, sends no second POST.
    EXPECT_TRUE(bloc.is<ChatCreationLoading>());
    ASSERT_TRUE(test::eventually([&] { return bloc.is<ChatCreationSuccess>(); }));
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(std::get<ChatCreationSuccess>(bloc.state()).chat.id, 101);
    const json sent = bodyOf(backend->requestsTo("POST", QStringLiteral("/chats")).at(0));
    EXPECT_EQ(sent["latitude"], 59.435);
    EXPECT_EQ(sent["longitude"], 24.745);
    EXPECT_TRUE(sent["description"].is_null());

    using K = ChatCreationError::Kind;
    struct Case {
        int status;
        json body;
        K kind;
    };
    // A refusal is classified from its status and error text. A body that is not an object with an
    // error falls to other.
    const std::vector<Case> cases = {
        { 400, { { "error", "insufficient funds" } }, K::insufficientFunds },
        { 403, { { "error", "email_not_verified" } }, K::emailNotVerified },
        { 400, { { "error", "This location is already occupied by another chat" } }, K::locationTaken },
        { 500, "plain text", K::other },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.dump());
        nextStatus = c.status;
        nextReply = c.body;
        bloc.add(event);
        ASSERT_TRUE(test::eventually([&] { return bloc.is<ChatCreationError>(); }));
        EXPECT_EQ(std::get<ChatCreationError>(bloc.state()).kind, c.kind);
        bloc.add(chatcreation::SelectSquareEvent {}); // no behaviour
    }
}

TEST_F(ChatAdminBlocsTest, TheWalletCheckReportsShortageAndFailure)
{
    // A balance of 0 is reported as too low. A failed wallet request is reported as a failed
    // check, with the backend's text as detail.
    ChatCreationBloc bloc(sl.get<CreateChatUsecase>(), sl.get<WalletRepository>());
    backend->reply("GET", QStringLiteral("/wallet"), 200,
        { { "data", { { "user_id", 2 }, { "balance", 0 }, { "updated_at", "2026-01-01T00:00:00Z" } } } });
    bloc.add(chatcreation::ConfirmSquareEvent {});
    ASSERT_TRUE(test::eventually([&] { return bloc.is<ChatCreationError>(); }));
    EXPECT_EQ(std::get<ChatCreationError>(bloc.state()).kind, ChatCreationError::Kind::balanceTooLow);
    backend->reply("GET", QStringLiteral("/wallet"), 500, { { "error", "wallet offline" } });
    bloc.add(chatcreation::ConfirmSquareEvent {});
    // The state is already an error from the first check, so the wait also tests the kind.
    ASSERT_TRUE(test::eventually([&] {
        return bloc.is<ChatCreationError>()
            && std::get<ChatCreationError>(bloc.state()).kind == ChatCreationError::Kind::walletCheckFailed;
    }));
    EXPECT_EQ(std::get<ChatCreationError>(bloc.state()).detail, QStringLiteral("wallet offline"));
}

} // namespace
} // namespace moxil
