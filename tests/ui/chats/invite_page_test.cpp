// The invite page offscreen against the fake backend: creating, copying and renewing the link, a reply
// without a token, failures, and the chat named by its numeric id in the request.

#include "chats_fixture.h"

#include "presentation/navigation/route_match.h"
#include "presentation/pages/chats/chats_routes.h"
#include "presentation/pages/invite/invite_page.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QToolButton>

namespace moxil::test {

namespace {

class InvitePageTest : public ChatsScreenTest {
protected:
    QPushButton *button(InvitePage &page, const char *name)
    {
        return page.findChild<QPushButton *>(QLatin1String(name));
    }
};

} // namespace

// The route counts its calls, so the first POST answers tok1 and the second tok2, and the test can
// tell a renewed link from the first one.
TEST_F(InvitePageTest, CreatesCopiesAndRenewsTheLink)
{
    int issued = 0;
    backend->route(
        "POST", QStringLiteral("/chats/11/referral-invite"), [&issued](const RecordedRequest &, const auto &) {
            // The pre-increment makes the first reply carry "tok1" rather than "tok0".
            return Reply::json(200, { { "data", { { "token", "tok" + std::to_string(++issued) } } } });
        });
    // The first argument is the chat key that goes into the request path and the second is the
    // name shown on the page; "11" is numeric, so no lookup is needed before the POST.
    InvitePage page(QStringLiteral("11"), QStringLiteral("Old Town"));
    page.resize(500, 900);
    page.show();
    // Before any request, only the create button is on screen and the link box stays hidden.
    EXPECT_TRUE(button(page, "inviteCreateButton")->isVisible());
    EXPECT_FALSE(page.findChild<QWidget *>(QStringLiteral("inviteLinkBox"))->isVisible());

    // The click only starts the request, so the token is polled for; ASSERT stops the test before
    // the link checks would run on an empty token.
    QTest::mouseClick(button(page, "inviteCreateButton"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return page.token().has_value(); }));
    // The web site is the backend's origin (the fixture's backend answers at http://127.0.0.1:<port>/api).
    const QString expected = QStringLiteral("http://127.0.0.1:%1/referral/tok1").arg(backend->port());
    EXPECT_EQ(InvitePage::webSiteAddress(), QStringLiteral("http://127.0.0.1:%1").arg(backend->port()));
    EXPECT_EQ(page._link(), expected);
    // Once a token exists, the link box takes the create button's place.
    EXPECT_TRUE(page.findChild<QWidget *>(QStringLiteral("inviteLinkBox"))->isVisible());
    EXPECT_FALSE(button(page, "inviteCreateButton")->isVisible());

    // The copy icon is a QToolButton and the share button a QPushButton, so both are cast to their
    // common base, letting one loop check that each puts the same link on the clipboard.
    for (QAbstractButton *copy :
        { static_cast<QAbstractButton *>(page.findChild<QToolButton *>(QStringLiteral("inviteCopyButton"))),
            static_cast<QAbstractButton *>(button(page, "inviteShareButton")) }) {
        // Clearing first makes sure the text compared below comes from this click and not from the
        // previous pass.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(copy, Qt::LeftButton);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
        EXPECT_EQ(barText(&page), l10n().linkCopied());
    }

    // The renew button sends a fresh POST, which the route answers with tok2.
    QTest::mouseClick(button(page, "inviteCreateNewButton"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return page.token() == QStringLiteral("tok2"); }));
    // Exactly two POSTs, one per create click; copying and sharing send none.
    EXPECT_EQ(backend->requestsTo("POST", QStringLiteral("/chats/11/referral-invite")).size(), 2);
}

TEST_F(InvitePageTest, AReplyWithoutTokenKeepsTheCreateButtonAndAFailureShowsItsText)
{
    // The reply has a data object but no token in it.
    backend->reply("POST", QStringLiteral("/chats/11/referral-invite"), 200, { { "data", json::object() } });
    InvitePage page(QStringLiteral("11"), QStringLiteral("Old Town"));
    page.show();
    QTest::mouseClick(button(page, "inviteCreateButton"), Qt::LeftButton);
    // No token will come, so the test waits for the request to end instead.
    ASSERT_TRUE(eventually([&] { return !page.isRequestRunning(); }));
    EXPECT_FALSE(page.token().has_value());
    EXPECT_TRUE(button(page, "inviteCreateButton")->isVisible());
    // The button is enabled again, so the user can try once more.
    EXPECT_TRUE(button(page, "inviteCreateButton")->isEnabled());

    // This later reply for the same route answers the next click with a 403 and an error message.
    backend->reply(
        "POST", QStringLiteral("/chats/11/referral-invite"), 403, { { "error", "Only members may invite" } });
    QTest::mouseClick(button(page, "inviteCreateButton"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return page.errorText().has_value(); }));
    // The shown error carries the backend's own message text.
    EXPECT_TRUE(page.errorText()->contains(QStringLiteral("Only members may invite")));
    EXPECT_TRUE(page.findChild<QLabel *>(QStringLiteral("inviteErrorText"))->isVisible());
    EXPECT_TRUE(button(page, "inviteCreateButton")->isEnabled());
}

TEST_F(InvitePageTest, AChatKeyThatIsNoIdIsResolvedSoTheRequestNamesTheId)
{
    // The non-numeric key is first resolved through the routing lookup, which returns chat 11.
    backend->reply("GET", QStringLiteral("/routing/chat/oldtown"), 200,
        { { "data", { { "chat", chatJson(11, "Old Town", "2026-01-01T00:00:00Z", "oldtown") } } } });
    backend->reply("POST", QStringLiteral("/chats/11/referral-invite"), 200, { { "data", { { "token", "t" } } } });
    InvitePage page(QStringLiteral("oldtown"), QStringLiteral("Old Town"));
    page.show();
    // The request is started directly and awaited to its end, so neither a click nor polling is
    // needed.
    wait(page._generate());
    EXPECT_EQ(page.token(), QStringLiteral("t"));
    EXPECT_EQ(backend->requestsTo("POST", QStringLiteral("/chats/11/referral-invite")).size(), 1);
    // The key never appears in the invite path, only the resolved id does.
    EXPECT_TRUE(backend->requestsTo("POST", QStringLiteral("/routing/chat/oldtown/referral-invite")).isEmpty());
}

TEST_F(InvitePageTest, TheRouteTakesATextExtraAsTheNameElseChat)
{
    // A text extra becomes the name, while an integer extra and an empty QVariant both fall back
    // to "Chat".
    const struct {
        QVariant extra;
        QString name;
    } cases[] = { { QStringLiteral("Old Town"), "Old Town" }, { QVariant(42), "Chat" }, { QVariant(), "Chat" } };
    for (const auto &c : cases) {
        RouteMatch match;
        match.pathParameters.insert(QStringLiteral("chatId"), QStringLiteral("11"));
        match.extra = c.extra;
        // With a null parent, the built widget is owned by the unique_ptr and deleted after each
        // case.
        std::unique_ptr<QWidget> built(buildInvitePage(match, nullptr));
        // qobject_cast yields null if the route builds some other widget, and the ASSERT stops the
        // case there.
        auto *page = qobject_cast<InvitePage *>(built.get());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->chatId(), QStringLiteral("11"));
        EXPECT_EQ(page->chatName(), c.name);
        EXPECT_TRUE(page->findChild<QLabel *>(QStringLiteral("inviteBannerText"))->text().contains(c.name));
    }
}

TEST_F(InvitePageTest, WithoutANameTheCachedChatsNameIsShown)
{
    // Only the cache knows the name here, since the route match carries no extra.
    cacheChats({ chatJson(11, "Old Town Neighbours", "2026-01-01T00:00:00Z") });
    RouteMatch match;
    match.pathParameters.insert(QStringLiteral("chatId"), QStringLiteral("11"));
    std::unique_ptr<QWidget> built(buildInvitePage(match, nullptr));
    auto *page = qobject_cast<InvitePage *>(built.get());
    ASSERT_NE(page, nullptr);
    // The name is polled for, as it may be filled in from the cache after the page is built.
    ASSERT_TRUE(eventually([&] { return page->chatName() == QStringLiteral("Old Town Neighbours"); }));
    EXPECT_TRUE(page->findChild<QLabel *>(QStringLiteral("inviteBannerText"))
                    ->text()
                    .contains(QStringLiteral("Old Town Neighbours")));
}

} // namespace moxil::test
