// Deep links: every accepted form and the near misses, the backend's naming of a single name (the fake
// backend on loopback), and the e-mail-verified refresh of the signed-in user.

#include "navigation_fixture.h"

#include "presentation/navigation/deep_link_handler.h"
#include "presentation/shell/route_table.h"
#include "presentation/shell/shell.h"

#include <QApplication>
#include <QUrl>

namespace moxil::test {
namespace {

// A message id in dashed lower-case form. The cases also use it upper-cased, with a character
// appended, and without its dashes, to show which variants are refused.
const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
// Every case starts from this location. Expect::Nothing is checked as the router still being here
// with one page, so this must differ from every location a link can open.
const QString start = QStringLiteral("/auth/forgot-password");

// Nothing: the router is still at start with one page. Go: the link replaced the stack, so nothing
// can be popped. Push: the link's page sits above start, two pages in all.
enum class Expect { Nothing, Go, Push };

// Each link runs through a fresh DeepLinkHandler over the fixture's router, and the result is
// compared with the start location. The fixture's fake backend answers any resolve request a link
// makes.
class DeepLinkTest : public NavigationFixture {
protected:
    void SetUp() override
    {
        NavigationFixture::SetUp();
        // A hidden navigator: guards of the targets never see the screen, so the location stays put.
        router->go(start);
        // The navigator is added to the layout, but root is never shown during these tests.
        place(false);
    }

    void handle(const QString &link)
    {
        // A new handler for each link, and its task is waited on. Any backend resolution has
        // therefore finished before expectOutcome reads the router.
        DeepLinkHandler handler(*router);
        wait(handler.handle(link));
    }

    // location is not read for Nothing. For Push, the bottom match must still be start, which
    // shows the link added a page instead of replacing the stack.
    void expectOutcome(Expect expect, const QString &location)
    {
        switch (expect) {
        case Expect::Nothing:
            EXPECT_EQ(router->location(), start);
            EXPECT_EQ(router->pages().size(), 1);
            break;
        case Expect::Go:
            EXPECT_EQ(router->location(), location);
            EXPECT_FALSE(router->canPop());
            break;
        case Expect::Push:
            EXPECT_EQ(router->location(), location);
            // ASSERT rather than EXPECT, so matches().first() below is read only when there are
            // exactly two pages.
            ASSERT_EQ(router->pages().size(), 2);
            EXPECT_EQ(router->matches().first().location, start);
            break;
        }
    }
};

TEST_F(DeepLinkTest, LinkForms)
{
    struct Case {
        QString link;
        Expect expect;
        QString location;
    };
    // Fifty characters is the longest name accepted. The fifty-one-character name is refused in
    // the moxil host and in the https /l/ form.
    const QString name50(50, QLatin1Char('a'));
    const QString name51(51, QLatin1Char('a'));
    const std::vector<Case> cases = {
        // The application's own scheme.
        {"moxil://alice", Expect::Push, "/chats/alice"},
        {"moxil://Alice", Expect::Push, "/chats/alice"},
        {"MOXIL://alice", Expect::Push, "/chats/alice"},
        {"moxil://team.a_b-c", Expect::Push, "/chats/team.a_b-c"},
        {"moxil://" + name50, Expect::Push, "/chats/" + name50},
        {"moxil://" + name51, Expect::Nothing, {}},
        {"moxil://alice/" + uuid, Expect::Go, "/chats/alice?messageId=" + uuid},
        {"moxil://alice/" + uuid.toUpper(), Expect::Go, "/chats/alice?messageId=" + uuid.toUpper()},
        {"moxil://alice/" + uuid + "/more/parts", Expect::Go, "/chats/alice?messageId=" + uuid},
        {"moxil://alice/123", Expect::Nothing, {}},
        {"moxil://alice/" + uuid + "0", Expect::Nothing, {}},
        {"moxil://referral/Ab_9-xY", Expect::Go, "/auth/register?referralToken=Ab_9-xY"},
        {"moxil://referral/Ab_9-xY/extra", Expect::Go, "/auth/register?referralToken=Ab_9-xY"},
        {"moxil://referral/tok.en", Expect::Nothing, {}},
        {"moxil://referral/" + QString(129, QLatin1Char('t')), Expect::Nothing, {}},
        {"moxil://referral", Expect::Push, "/chats/referral"},
        // The host as written: Qt's host parser would read these as IPv4 addresses or refuse them.
        {"moxil://7", Expect::Push, "/chats/7"},
        {"moxil://0x1f", Expect::Push, "/chats/0x1f"},
        {"moxil://007/" + uuid, Expect::Go, "/chats/007?messageId=" + uuid},
        {"moxil://1.2.3.4", Expect::Push, "/chats/1.2.3.4"},
        {"moxil://a..b", Expect::Push, "/chats/a..b"},
        {"moxil://-x", Expect::Push, "/chats/-x"},
        {"moxil://x-", Expect::Push, "/chats/x-"},
        {"moxil://..", Expect::Push, "/chats/.."},
        {"moxil://someone@alice:8080", Expect::Push, "/chats/alice"},
        {"moxil://al%69ce", Expect::Nothing, {}},
        {"moxil://[::1]", Expect::Nothing, {}},
        {"moxil://", Expect::Nothing, {}},
        {"moxil:alice", Expect::Nothing, {}},
        // Any other scheme, whatever the host.
        {"https://moxil.app/l/alice/" + uuid + "/x", Expect::Go, "/chats/alice?messageId=" + uuid},
        {"https://elsewhere.example/l/alice/" + uuid, Expect::Go, "/chats/alice?messageId=" + uuid},
        {"https://moxil.app/l/alice/123", Expect::Nothing, {}},
        {"https://moxil.app/l/al!ce/" + uuid, Expect::Nothing, {}},
        {"https://moxil.app/l/alice", Expect::Push, "/users/alice"},
        {"https://a..b/l/alice", Expect::Push, "/users/alice"},
        {"https://7/l/alice?x=1#top", Expect::Push, "/users/alice"},
        {"https://moxil.app/l/al!ce", Expect::Nothing, {}},
        {"https://moxil.app/l/" + name51, Expect::Nothing, {}},
        {"https://moxil.app/l", Expect::Nothing, {}},
        {"https://moxil.app/", Expect::Nothing, {}},
        {"https://moxil.app", Expect::Nothing, {}},
        {"https://moxil.app/alice/" + uuid, Expect::Nothing, {}},   // the message link the app shares
        {"https://moxil.app/referral/Ab_9", Expect::Nothing, {}},    // the invitation link the app shares
        {"https://moxil.app/al!ce", Expect::Nothing, {}},
        {"https://moxil.app/a%20b", Expect::Nothing, {}},
        {"https://moxil.app/alice%2Fx", Expect::Nothing, {}},
        {"not a link", Expect::Nothing, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        // Each case restarts at start, so one link's result never becomes the next link's starting
        // stack.
        router->go(start);
        handle(c.link);
        expectOutcome(c.expect, c.location);
    }
    // Only the single-name form asks the backend, and the two invalid single names never reach it.
    EXPECT_TRUE(backend->requests().isEmpty());
}

// The single name here is the https path segment, and the backend's resolve answer picks the
// route: entity_type chat, point or user, read from the top level or from a data object. Any other
// kind, a missing or non-text kind, a non-object body, an error status or a body that is not JSON
// leaves the router at start.
TEST_F(DeepLinkTest, SingleNameAsTheBackendNamesIt)
{
    const QString resolvePath = QStringLiteral("/routing/resolve/alice");
    struct Case {
        const char *name;
        Reply reply;
        Expect expect;
        QString location;
    };
    const std::vector<Case> cases = {
        {"chat", Reply::json(200, {{"entity_type", "chat"}}), Expect::Push, "/chats/alice"},
        {"point", Reply::json(200, {{"entity_type", "point"}}), Expect::Push, "/point/alice"},
        {"user inside data", Reply::json(200, {{"success", true}, {"data", {{"entity_type", "user"}}}}), Expect::Push,
         "/users/alice"},
        {"no entity_type", Reply::json(200, {{"id", 5}}), Expect::Nothing, {}},
        {"unknown kind", Reply::json(200, {{"entity_type", "group"}}), Expect::Nothing, {}},
        {"kind that is no text", Reply::json(200, {{"entity_type", 1}}), Expect::Nothing, {}},
        {"answer that is no object", Reply::json(200, nlohmann::json::array({"chat"})), Expect::Nothing, {}},
        {"not found", Reply::json(404, {{"error", "Not found"}}), Expect::Nothing, {}},
        {"not JSON", Reply::raw(200, "chat"), Expect::Nothing, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        router->go(start);
        backend->clearRequests();
        // The resolve path carries the name, so the reply is registered for
        // /routing/resolve/alice. Requests are cleared first, so the count below belongs to this
        // case alone.
        backend->reply("GET", resolvePath, c.reply);
        handle(QStringLiteral("https://moxil.app/alice"));
        expectOutcome(c.expect, c.location);
        // Exactly one request per link, also for the answers that lead nowhere.
        EXPECT_EQ(backend->requestsTo("GET", resolvePath).size(), 1);
    }

    // Without a stored token the question goes without one; with one, the token goes along.
    backend->clearRequests();
    // The reply from the last case is still registered, so both requests get an answer. Only the
    // bearer token sent with them is checked: none first, then the one stored in between.
    handle(QStringLiteral("https://moxil.app/alice"));
    EXPECT_FALSE(backend->lastRequest().bearerToken());
    storeToken(QStringLiteral("a.b.c"));
    handle(QStringLiteral("https://moxil.app/alice"));
    EXPECT_EQ(backend->lastRequest().bearerToken(), QStringLiteral("a.b.c"));
}

TEST_F(DeepLinkTest, UnreachableBackendDoesNothing)
{
    // Pointing the API base at port 1 on loopback makes the resolve request fail to connect. The
    // outcome must still be Nothing, with the router at start.
    qputenv("MOXIL_API_BASE_URL", "http://127.0.0.1:1/api");
    handle(QStringLiteral("https://moxil.app/alice"));
    expectOutcome(Expect::Nothing, {});
}

TEST_F(DeepLinkTest, LaterLinkDoesNotWaitForAResolution)
{
    backend->reply("GET", QStringLiteral("/routing/resolve/alice"), 200, {{"entity_type", "point"}});
    DeepLinkHandler handler(*router);
    // Kept without waiting, so the resolve for alice is still outstanding while the next link is
    // handled.
    QCoro::Task<void> resolving = handler.handle(QStringLiteral("https://moxil.app/alice"));
    wait(handler.handle(QStringLiteral("moxil://bob")));
    EXPECT_EQ(router->location(), QStringLiteral("/chats/bob"));
    wait(std::move(resolving));
    EXPECT_EQ(router->location(), QStringLiteral("/point/alice"));
    // Start, bob's chat pushed by the second link, and the point pushed on top once alice
    // resolved. The late answer pushes over whatever is on top instead of restoring the earlier
    // stack.
    EXPECT_EQ(router->pages().size(), 3);
}

TEST_F(DeepLinkTest, RouterGoneWhileResolving)
{
    backend->reply("GET", QStringLiteral("/routing/resolve/alice"), 200, {{"entity_type", "chat"}});
    DeepLinkHandler handler(*router);
    QCoro::Task<void> resolving = handler.handle(QStringLiteral("https://moxil.app/alice"));
    // The router is deleted while the resolve request is outstanding. The handler must then open
    // nothing.
    router.reset();
    // Whatever a link opened would be a widget that did not exist before.
    const QWidgetList before = QApplication::allWidgets();
    // Lists the class names of widgets created since the snapshot, so a failure shows what was
    // opened.
    const auto opened = [&before] {
        QStringList names;
        for (QWidget *widget : QApplication::allWidgets()) {
            if (!before.contains(widget))
                names << QString::fromLatin1(widget->metaObject()->className());
        }
        return names;
    };
    wait(std::move(resolving));
    // The request already sent still reaches the backend once.
    EXPECT_EQ(backend->requestsTo("GET", QStringLiteral("/routing/resolve/alice")).size(), 1);
    // settled() lets pending events run, so a page opened late would already exist when the
    // widgets are compared.
    ASSERT_TRUE(settled());
    EXPECT_TRUE(opened().isEmpty()) << opened().join(u',').toStdString();
    // Links for a router that is gone do nothing.
    wait(handler.handle(QStringLiteral("moxil://bob")));
    wait(handler.handle(QStringLiteral("https://moxil.app/alice")));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(opened().isEmpty()) << opened().join(u',').toStdString();
    // The count stays at one after the second https link.
    EXPECT_EQ(backend->requestsTo("GET", QStringLiteral("/routing/resolve/alice")).size(), 1)
        << "a link for a router that is gone is not even resolved";
}

// The email-verified host asks for a token refresh of the signed-in user: one POST to
// /auth/refresh and one new Authenticated state. The location and stack stay as they were. Path
// and query after the host make no difference.
TEST_F(DeepLinkTest, EmailVerifiedRefreshesTheSignedInUser)
{
    signIn();
    int authenticated = 0;
    // Connected after signIn, so only Authenticated states caused by the link are counted.
    // root.get() as context ends the connection when root goes.
    QObject::connect(bloc.get(), &BlocBase::stateChanged, root.get(), [&] {
        if (bloc->is<Authenticated>())
            ++authenticated;
    });
    backend->clearRequests();
    handle(QStringLiteral("moxil://email-verified/any/path?x=1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return authenticated == 1; }, 10000));
    EXPECT_EQ(backend->requestsTo("POST", QStringLiteral("/auth/refresh")).size(), 1);
    EXPECT_EQ(router->location(), start);
    EXPECT_EQ(router->pages().size(), 1);
}

TEST_F(DeepLinkTest, EmailVerifiedWithoutRootNavigatorDoesNothing)
{
    signIn();
    backend->clearRequests();
    // A router whose root navigator was never requested. Without it, the email-verified link sends
    // no request at all.
    AppRouter unplaced(routeTable(), buildShell);
    DeepLinkHandler handler(unplaced);
    wait(handler.handle(QStringLiteral("moxil://email-verified")));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(backend->requests().isEmpty());
    // Handling the link did not build a navigator either.
    EXPECT_EQ(unplaced.existingRootNavigator(), nullptr);
}

// Each pattern must match the whole text. A trailing newline, a leading character, missing dashes,
// an empty name, a space or non-Latin letters all fail.
TEST(DeepLinkPatternTest, WholeTextOnly)
{
    struct Case {
        const QRegularExpression &pattern;
        QString text;
        bool matches;
    };
    // 128 characters are accepted here, while LinkForms refuses 129, so 128 is the longest
    // referral token.
    const std::vector<Case> cases = {
        {DeepLinkHandler::_messageIdRe(), uuid, true},
        {DeepLinkHandler::_messageIdRe(), uuid + "\n", false},
        {DeepLinkHandler::_messageIdRe(), "x" + uuid, false},
        {DeepLinkHandler::_messageIdRe(), "0f8fad5bd9cb469fa16570867728950e", false},
        {DeepLinkHandler::_usernameRe(), "a", true},
        {DeepLinkHandler::_usernameRe(), "alice\n", false},
        {DeepLinkHandler::_usernameRe(), "", false},
        {DeepLinkHandler::_usernameRe(), "al ice", false},
        {DeepLinkHandler::_usernameRe(), "алиса", false},
        {DeepLinkHandler::_referralTokenRe(), QString(128, QLatin1Char('Z')), true},
        {DeepLinkHandler::_referralTokenRe(), "tok\n", false},
        {DeepLinkHandler::_referralTokenRe(), "a.b", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.pattern.match(c.text).hasMatch(), c.matches) << c.text.toStdString();

}

} // namespace
} // namespace moxil::test
