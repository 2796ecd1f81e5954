// The router over the real route table: matching order, redirects, nested stacks, path, query and extra
// inputs, the shell, go against push, named routes and the not-found page.

#include "navigation_fixture.h"
#include "presentation/pages/chat/chat_screen.h"
#include "presentation/pages/chat_admin/admin_dialog.h"
#include "presentation/pages/chat_admin/chat_moderation_page.h"
#include "presentation/pages/chat_info/edit_chat_page.h"
#include "presentation/pages/point/point_details_screen.h"
#include "presentation/pages/point/point_details_screen.h"
#include "presentation/pages/user_profile/user_profile_page.h"

#include "presentation/navigation/not_found_page.h"
#include "presentation/navigation/route_inputs.h"
#include "presentation/pages/auth/register_screen.h"
#include "presentation/pages/map/map_page.h"
#include "presentation/pages/territory/chat_map_page.h"
#include "presentation/shell/main_layout.h"
#include "presentation/shell/route_table.h"
#include "presentation/shell/shell.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVariantMap>

#include <functional>

namespace moxil::test {
namespace {

// The message id used in link paths and queries. The chat page must receive it unchanged.
const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

// Signed in and placed with the window shown, so guards see the screen and their redirects run.
class RouterTest : public NavigationFixture {
protected:
    void SetUp() override
    {
        NavigationFixture::SetUp();
        signIn();
        place();
    }

    // The match of the top page, whose path, query and extra the Inputs::from readers decode.
    RouteMatch top() const { return router->matches().last(); }
};

TEST_F(RouterTest, StartsAtTheChatsTab)
{
    EXPECT_EQ(router->location(), QStringLiteral("/chats"));
    EXPECT_EQ(stackNames(), QStringList({"ChatsListPage"}));
    EXPECT_FALSE(router->canPop());
}

// Each case goes to /chats first, then goes or pushes. A name in parentheses is a guarded page
// below the top that was never shown, so it is not built. For example, territory-management leaves
// chat and chat-info unbuilt under ChatMapPage.
TEST_F(RouterTest, RouteTable)
{
    struct Case {
        const char *name;
        bool push;
        QString location;
        QVariant extra;
        QStringList stack;        // page names bottom to top, after the start page for a push
        QStringList routePaths;   // the routes of the pages the navigation added
        QString finalLocation;    // after redirects
        QList<QPair<QString, QString>> arguments; // on the top page
    };
    // lng is an integer, which the map extra accepts. Here only the stack and location of the map
    // case are checked.
    QVariantMap mapExtra{{"lat", 55.75}, {"lng", 37}, {"tag", "coffee"}};
    // territory-management redirects to /chats/7/info/map, with one page per nested route. Short
    // links and the referral path redirect with their key in the path or query. Unknown locations
    // keep their text and show NotFoundPage with an empty route path. A non-text chat extra falls
    // back to the name "Chat".
    const std::vector<Case> cases = {
        {"root redirects to the chats tab", false, "/", {}, {"ChatsListPage"}, {"/chats"}, "/chats", {}},
        {"short message link", false, "/l/alice/" + uuid, {}, {"ChatScreen"}, {"/chats/:chatId"},
         "/chats/alice?messageId=" + uuid,
         {{"chatId", "alice"}, {"name", "Chat"}, {"messageId", uuid}, {"mode", "regular"}}},
        {"short user link", false, "/l/alice", {}, {"UserProfilePage"}, {"/users/:username"}, "/users/alice", {}},
        {"referral link", false, "/referral/Tok_en-1", {}, {"RegisterScreen"}, {"/auth/register"},
         "/auth/register?referralToken=Tok_en-1", {}},
        {"territory management stacks chat, info and map", false, "/chats/7/info/territory-management", {},
         {"(chat)", "(chat-info)", "ChatMapPage"},
         {"/chats/:chatId", "/chats/:chatId/info", "/chats/:chatId/info/map"}, "/chats/7/info/map", {}},
        {"push chat with a text extra", true, "/chats/7", QStringLiteral("Team"), {"ChatsListPage", "ChatScreen"},
         {"/chats/:chatId"}, "/chats/7", {{"chatId", "7"}, {"name", "Team"}, {"messageId", QString()}}},
        {"push chat without extra", true, "/chats/7", {}, {"ChatsListPage", "ChatScreen"}, {"/chats/:chatId"},
         "/chats/7", {{"name", "Chat"}}},
        {"push chat with an extra that is no text", true, "/chats/7", 42, {"ChatsListPage", "ChatScreen"},
         {"/chats/:chatId"}, "/chats/7", {{"name", "Chat"}}},
        {"points without query", false, "/points", {}, {"PointsListScreen"}, {"/points"}, "/points", {}},
        {"points with query", false, "/points?chatId=12", {}, {"PointsListScreen"}, {"/points"},
         "/points?chatId=12", {}},
        {"wallet buy above wallet", false, "/wallet/buy", {}, {"(wallet)", "WalletScreen"},
         {"/wallet", "/wallet/buy"}, "/wallet/buy", {}},
        {"chat creation before the chat key", false, "/chats/create", {}, {"ChatCreateScreen"}, {"/chats/create"},
         "/chats/create", {}},
        {"direct chat start before the chat key", false, "/chats/new-direct", {}, {"StartDirectChatPage"},
         {"/chats/new-direct"}, "/chats/new-direct", {}},
        {"point by name", false, "/point/cafe.main", {}, {"PointDetailsScreen"}, {"/point/:pointId"},
         "/point/cafe.main", {}},
        {"percent-encoded chat key", false, "/chats/al%21ce", {}, {"ChatScreen"}, {"/chats/:chatId"},
         "/chats/al%21ce", {{"chatId", "al!ce"}}},
        {"trailing slash", false, "/chats/7/", {}, {"ChatScreen"}, {"/chats/:chatId"}, "/chats/7/",
         {{"chatId", "7"}}},
        {"map tab with centre and tag", false, "/map", mapExtra, {"MapPage"}, {"/map"}, "/map", {}},
        {"check-in page", false, "/checkin", {}, {"CheckinScreen"}, {"/checkin"}, "/checkin", {}},
        {"invite with a name", false, "/chats/7/invite", QStringLiteral("Team"), {"(chat)", "InvitePage"},
         {"/chats/:chatId", "/chats/:chatId/invite"}, "/chats/7/invite", {}},
        {"invite without a name", false, "/chats/7/invite", {}, {"(chat)", "InvitePage"},
         {"/chats/:chatId", "/chats/:chatId/invite"}, "/chats/7/invite", {}},
        {"settings pages", false, "/profile/security", {}, {"SecuritySettingsPage"}, {"/profile/security"},
         "/profile/security", {}},
        {"unknown location", false, "/nowhere", {}, {"NotFoundPage"}, {""}, "/nowhere", {}},
        {"unknown nested location", false, "/chats/7/nothing", {}, {"NotFoundPage"}, {""}, "/chats/7/nothing", {}},
        {"chat key alone under an unknown root", false, "/chat/7", {}, {"NotFoundPage"}, {""}, "/chat/7", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        router->go(QStringLiteral("/chats"));
        // Stack size after the go to /chats. A push's added routes are counted from here, while a
        // go's added routes are all of its matches.
        const qsizetype below = router->pages().size();
        if (c.push)
            router->push(c.location, c.extra);
        else
            router->go(c.location, c.extra);
        EXPECT_EQ(stackNames(), c.stack);
        EXPECT_EQ(router->location(), c.finalLocation);
        const QList<RouteMatch> matches = router->matches();
        QStringList added;
        for (qsizetype i = c.push ? below : 0; i < matches.size(); ++i)
            added << matches.at(i).routePath;
        EXPECT_EQ(added, c.routePaths);
        // Only a ChatScreen exposes its computed arguments. After checking them, the case skips
        // the navigator count below.
        if (auto *chat = router->topPage()->findChild<ChatScreen *>()) {
            // The conversation page holds what its route computed.
            const ChatScreenArgs &a = chat->args();
            // mode is compared as text, so only the short-link case, which lists it, requires
            // "regular".
            const QMap<QString, QString> got {{"chatId", a.chatId},
                                              {"name", a.name},
                                              {"messageId", a.messageId.value_or(QString())},
                                              {"mode", a.mode == ChatMode::regular ? "regular" : "direct"}};
            for (const auto &[key, value] : c.arguments)
                EXPECT_EQ(got.value(key), value) << key.toStdString();
            // The conversation page must also be the navigator's current widget.
            EXPECT_EQ(qobject_cast<QStackedWidget *>(router->existingRootNavigator())->currentWidget(), router->topPage());
            continue;
        }
        EXPECT_TRUE(c.arguments.isEmpty()) << "arguments are read from the conversation page only";
        // Only the top page is on screen.
        auto *navigator = qobject_cast<QStackedWidget *>(router->existingRootNavigator());
        // One navigator entry per stack page, with the top one current. Lower pages stay in the
        // QStackedWidget but off screen.
        EXPECT_EQ(navigator->currentWidget(), router->topPage());
        EXPECT_EQ(navigator->count(), router->pages().size());
    }

    // The point details page receives the point key of the path as it stands.
    router->go(QStringLiteral("/point/cafe.main"));
    // The details page may be the top page itself or sit inside it, so both are tried. The dot in
    // "cafe.main" reaches it unchanged.
    auto *pointPage = qobject_cast<PointDetailsScreen *>(router->topPage());
    if (!pointPage)
        pointPage = router->topPage()->findChild<PointDetailsScreen *>();
    ASSERT_TRUE(pointPage);
    EXPECT_EQ(pointPage->pointId(), QStringLiteral("cafe.main"));

    // The territory map receives the chat key of the path.
    router->go(QStringLiteral("/chats/7/info/map"));
    auto *chatMap = router->topPage()->findChild<ChatMapPage *>();
    ASSERT_TRUE(chatMap);
    EXPECT_EQ(chatMap->chatId(), QStringLiteral("7"));
}

TEST_F(RouterTest, QueryAndRedirectInputs)
{
    // %26 and %3D decode to & and =. The redirect still leaves one query parameter, so the &
    // inside the token did not split the query in two.
    router->go(QStringLiteral("/referral/a%26b%3Dc"));
    EXPECT_EQ(RegisterInputs::from(top()).referralToken, QStringLiteral("a&b=c"));
    EXPECT_EQ(top().queryParameters.size(), 1);

    auto *screen = router->topPage()->findChild<RegisterScreen *>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->referralToken(), QStringLiteral("a&b=c"));

    router->go(QStringLiteral("/auth/register"));
    // Without the query, the token is absent (nullopt), not an empty string, both in the reader
    // and on the page.
    EXPECT_EQ(RegisterInputs::from(top()).referralToken, std::nullopt);
    EXPECT_EQ(router->topPage()->findChild<RegisterScreen *>()->referralToken(), std::nullopt);

    // %2F decodes to a slash inside chatId, yet the redirect leaves one page: the name stays a
    // single path segment.
    router->go(QStringLiteral("/l/team%2Fa/") + uuid);
    EXPECT_EQ(ChatScreenInputs::from(top()).chatId, QStringLiteral("team/a"));
    EXPECT_EQ(ChatScreenInputs::from(top()).messageId, uuid);
    EXPECT_EQ(router->pages().size(), 1);

    // With a repeated query key, the first value wins: m1.
    router->go(QStringLiteral("/chats/7?messageId=m1&messageId=m2"));
    EXPECT_EQ(ChatScreenInputs::from(top()).messageId, QStringLiteral("m1"));
}

// The extra may be ChatActions itself, or a map with actions and targetUsername. Anything else
// gives guest actions and no target. A non-text target is dropped, while the actions in the same
// map still count.
TEST_F(RouterTest, ModerationExtras)
{
    ChatActions admin;
    admin.role = QStringLiteral("admin");
    admin.canBlockUsers = true;
    struct Case {
        const char *name;
        QVariant extra;
        ChatActions actions;
        std::optional<QString> target;
    };
    const std::vector<Case> cases = {
        {"actions", QVariant::fromValue(admin), admin, std::nullopt},
        {"map with both", QVariantMap{{"actions", QVariant::fromValue(admin)}, {"targetUsername", "bob"}}, admin,
         QStringLiteral("bob")},
        {"map without actions", QVariantMap{{"targetUsername", "bob"}}, ChatActions::guest(), QStringLiteral("bob")},
        {"map with a target that is no text", QVariantMap{{"actions", QVariant::fromValue(admin)}, {"targetUsername", 5}},
         admin, std::nullopt},
        {"text", QStringLiteral("Team"), ChatActions::guest(), std::nullopt},
        {"none", QVariant(), ChatActions::guest(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        router->go(QStringLiteral("/chats/7/moderation"), c.extra);
        EXPECT_EQ(stackNames(), QStringList({"(chat)", "ChatModerationPage"}));
        const ChatModerationInputs in = ChatModerationInputs::from(top());
        EXPECT_EQ(in.chatId, QStringLiteral("7"));
        EXPECT_EQ(in.actions, c.actions);
        EXPECT_EQ(in.targetUsername, c.target);
        // The page gets what the route read.
        auto *page = router->topPage()->findChild<ChatModerationPage *>();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->chatId(), QStringLiteral("7"));
        EXPECT_EQ(page->actions(), c.actions);
        // The target is offered in the username field, as a handle.
        EXPECT_EQ(page->usernameField()->text(), c.target ? QLatin1Char('@') + *c.target : QString());
    }
}

TEST_F(RouterTest, MapAndProfileExtras)
{
    struct MapCase {
        const char *name;
        QVariant extra;
        std::optional<GeoPoint> centre;
        std::optional<QString> tag;
    };
    // A centre needs both lat and lng as numbers, integers included (qint64 10 becomes 10.0). One
    // coordinate or text coordinates give no centre. A non-text tag gives no tag. A non-map extra
    // gives neither.
    const std::vector<MapCase> mapCases = {
        {"both numbers", QVariantMap{{"lat", 1.5}, {"lng", 2}}, GeoPoint{1.5, 2.0}, std::nullopt},
        {"integers", QVariantMap{{"lat", qint64(10)}, {"lng", -3}, {"tag", "x"}}, GeoPoint{10.0, -3.0},
         QStringLiteral("x")},
        {"latitude only", QVariantMap{{"lat", 1.5}}, std::nullopt, std::nullopt},
        {"text coordinates", QVariantMap{{"lat", "1.5"}, {"lng", "2"}}, std::nullopt, std::nullopt},
        {"tag that is no text", QVariantMap{{"tag", 3}}, std::nullopt, std::nullopt},
        {"no map", QStringLiteral("somewhere"), std::nullopt, std::nullopt},
        {"none", QVariant(), std::nullopt, std::nullopt},
    };
    for (const MapCase &c : mapCases) {
        SCOPED_TRACE(c.name);
        router->go(QStringLiteral("/map"), c.extra);
        const MapPageInputs in = MapPageInputs::from(top());
        EXPECT_EQ(in.initialCenter, c.centre);
        EXPECT_EQ(in.initialTag, c.tag);
        // The page gets what the route read.
        MapPage *page = nullptr;
        // Waited for, since the map page may not exist yet when the go returns. The stack names
        // are printed on failure.
        ASSERT_TRUE(eventually([&] { return (page = router->topPage()->findChild<MapPage *>()) != nullptr; }))
            << stackNames().join(u',').toStdString();
        EXPECT_EQ(page->initialCenter(), c.centre);
        EXPECT_EQ(page->initialTag(), c.tag);
    }

    // Every profile key in one extra. userId is an int here, and the page's inputs() must hold
    // what the reader decoded.
    const QVariantMap profile{{"name", "Bob"},         {"avatarEmoji", "🙂"}, {"avatarColor", "#FF0000"},
                              {"bio", "hi"},           {"userId", 42},        {"fromChatId", "7"},
                              {"fromChatName", "Team"}};
    router->push(QStringLiteral("/users/bob"), profile);
    UserProfileInputs in = UserProfileInputs::from(top());
    EXPECT_EQ(in.username, QStringLiteral("bob"));
    EXPECT_EQ(in.name, QStringLiteral("Bob"));
    EXPECT_EQ(in.avatarEmoji, QStringLiteral("🙂"));
    EXPECT_EQ(in.avatarColor, QStringLiteral("#FF0000"));
    EXPECT_EQ(in.bio, QStringLiteral("hi"));
    EXPECT_EQ(in.userId, 42);
    EXPECT_EQ(in.fromChatId, QStringLiteral("7"));
    EXPECT_EQ(in.fromChatName, QStringLiteral("Team"));
    auto *profilePage = router->topPage()->findChild<UserProfilePage *>();
    ASSERT_TRUE(profilePage);
    EXPECT_EQ(profilePage->inputs().username, QStringLiteral("bob"));
    EXPECT_EQ(profilePage->inputs().userId, 42);
    EXPECT_EQ(profilePage->inputs().fromChatName, QStringLiteral("Team"));

    // An id written as decimal text (a link's or a notification's extra) is read as the integer; any other text,
    // or a name that is no text, is none.
    router->push(QStringLiteral("/users/bob"), QVariantMap{{"userId", "42"}, {"name", 1}});
    in = UserProfileInputs::from(top());
    EXPECT_EQ(in.userId, 42);
    EXPECT_EQ(in.name, std::nullopt);
    profilePage = router->topPage()->findChild<UserProfilePage *>();
    ASSERT_TRUE(profilePage);
    EXPECT_EQ(profilePage->inputs().userId, 42);
    EXPECT_EQ(profilePage->inputs().name, std::nullopt);
    // A letter inside, a leading space, a decimal point, empty text, and twenty digits, more than
    // a signed 64-bit integer holds: each leaves userId empty.
    for (const QString &text : {QStringLiteral("4x2"), QStringLiteral(" 42"), QStringLiteral("42.0"), QString(),
                                QStringLiteral("99999999999999999999")}) {
        router->push(QStringLiteral("/users/bob"), QVariantMap{{"userId", text}});
        EXPECT_EQ(UserProfileInputs::from(top()).userId, std::nullopt) << text.toStdString();
    }

    // What an opener holds travels through the extra and is read back unchanged.
    UserProfileInputs held;
    held.username = QStringLiteral("bob");
    held.name = QStringLiteral("Bob");
    held.avatarColor = QStringLiteral("#00FF00");
    // Above 2^31 (about 2.1 billion), so the trip through toExtra and back must keep an id wider
    // than 32 bits.
    held.userId = 7'000'000'000;
    held.fromChatName = QStringLiteral("Team");
    router->push(QStringLiteral("/users/bob"), held.toExtra());
    in = UserProfileInputs::from(top());
    EXPECT_EQ(in.name, held.name);
    EXPECT_EQ(in.avatarColor, held.avatarColor);
    EXPECT_EQ(in.userId, held.userId);
    EXPECT_EQ(in.fromChatName, held.fromChatName);
    // Fields left unset in held come back as nullopt, not as empty strings.
    EXPECT_EQ(in.avatarEmoji, std::nullopt);
    EXPECT_EQ(in.bio, std::nullopt);
    EXPECT_EQ(in.fromChatId, std::nullopt);
}

TEST_F(RouterTest, EditChatNeedsTheChat)
{
    Chat chat;
    chat.id = 7;
    chat.name = QStringLiteral("Team");
    // The Chat travels as the extra, so the page has it at once and shows the edit form.
    router->go(QStringLiteral("/chats/7/info/edit"), QVariant::fromValue(chat));
    EXPECT_EQ(stackNames(), QStringList({"(chat)", "(chat-info)", "EditChatPage"}));
    EXPECT_EQ(EditChatInputs::from(top()).chat, chat);
    auto *page = router->topPage()->findChild<EditChatPage *>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->chat(), chat);
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("editChatForm")));

    // Without the chat (a typed address) the page fetches the chat of the path key before it shows the form;
    // here nothing serves it, so the page ends on its load error instead of an empty form.
    router->go(QStringLiteral("/chats/7/info/edit"));
    EXPECT_EQ(stackNames(), QStringList({"(chat)", "(chat-info)", "EditChatPage"}));
    page = router->topPage()->findChild<EditChatPage *>();
    ASSERT_TRUE(page);
    // Going again without the extra builds a new page, since a different extra is a different
    // page, and that page does not hold the chat from the previous go.
    EXPECT_NE(page->chat(), chat);
    auto *loadError = page->findChild<QLabel *>(QStringLiteral("editChatLoadError"));
    ASSERT_TRUE(loadError);
    // The fetch is asynchronous, so the error label is waited for instead of read at once.
    ASSERT_TRUE(eventually([&] { return loadError->isVisible(); }));
    EXPECT_FALSE(loadError->text().isEmpty());
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("editChatForm")));
}

TEST_F(RouterTest, NotFoundPageGoesHome)
{
    // Pushed with a query, which the error text below quotes in full.
    router->push(QStringLiteral("/nowhere?x=1"));
    auto *page = router->topPage()->findChild<NotFoundPage *>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("notFoundTitle"))->text(), QStringLiteral("Page Not Found"));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("notFoundError"))->text(),
              QStringLiteral("no routes for location: /nowhere?x=1"));
    // Without a location, the page falls back to a generic text.
    EXPECT_EQ(NotFoundPage(QString()).errorText(), QStringLiteral("page not found"));
    auto *home = page->findChild<QPushButton *>(QStringLiteral("homeButton"));
    ASSERT_TRUE(home);
    EXPECT_EQ(home->text(), QStringLiteral("Home"));
    QTest::mouseClick(home, Qt::LeftButton);
    // Home replaces the whole stack: only the chats tab is left.
    EXPECT_EQ(router->location(), QStringLiteral("/chats"));
    EXPECT_EQ(stackNames(), QStringList({"ChatsListPage"}));
}

TEST_F(RouterTest, ShellTabsAndFloatingButton)
{
    struct Case {
        QString location;
        int index;
        bool fab;
    };
    // Tab index by location, with the floating button only on the chats tab, also with a query or
    // a trailing slash.
    const std::vector<Case> cases = {
        {"/chats", 0, true}, {"/map", 1, false}, {"/notifications", 2, false}, {"/profile", 3, false},
        {"/chats?tab=points", 0, true}, {"/chats/", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        router->go(c.location);
        auto *shell = router->topPage()->findChild<MainLayout *>();
        ASSERT_TRUE(shell);
        EXPECT_EQ(shell->selectedIndex(), c.index);
        auto *fab = shell->findChild<QAbstractButton *>(QStringLiteral("createFab"));
        EXPECT_EQ(fab != nullptr, c.fab);
    }
    // The button opens the create sheet over the window.
    router->go(QStringLiteral("/chats"));
    auto *fab = router->topPage()->findChild<QAbstractButton *>(QStringLiteral("createFab"));
    ASSERT_TRUE(fab);
    EXPECT_FALSE(root->findChild<QWidget *>(QStringLiteral("createSheet")));
    QTest::mouseClick(fab, Qt::LeftButton);
    // The sheet is looked up under root, not the shell, and may appear after the click returns,
    // hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([this] { return root->findChild<QWidget *>(QStringLiteral("createSheet")); }));

    // Pages outside the tabs cover the window, without the layout.
    router->go(QStringLiteral("/chats/7"));
    EXPECT_FALSE(router->topPage()->findChild<MainLayout *>());

    // /mapper selects the map tab like /map, and /profile/edit selects the profile tab. Paths
    // outside the tabs, such as /wallet and /, give index 0.
    const std::vector<std::pair<QString, int>> indexes = {
        {"/chats", 0}, {"/map", 1}, {"/mapper", 1}, {"/notifications", 2}, {"/profile", 3}, {"/profile/edit", 3},
        {"/wallet", 0}, {"/", 0}};
    for (const auto &[path, index] : indexes)
        EXPECT_EQ(shellSelectedIndex(path), index) << path.toStdString();
    // Asked by path directly, these paths give no floating button.
    for (const QString &path : {QStringLiteral("/chats/"), QStringLiteral("/chats/7"), QStringLiteral("/map")})
        EXPECT_EQ(shellFloatingActionButton(path), nullptr) << path.toStdString();
}

TEST_F(RouterTest, GoReplacesAndPushStacks)
{
    router->go(QStringLiteral("/chats"));
    QWidget *chatsPage = router->topPage();
    router->push(QStringLiteral("/chats/7"));
    EXPECT_TRUE(router->canPop());
    EXPECT_EQ(stackNames(), QStringList({"ChatsListPage", "ChatScreen"}));
    // A push of a nested location adds its whole chain on top of the earlier push: the unbuilt
    // chat page and the info page.
    router->push(QStringLiteral("/chats/7/info"));
    EXPECT_EQ(stackNames(), QStringList({"ChatsListPage", "ChatScreen", "(chat)", "ChatInfoScreen"}));
    // The pages of one push leave together.
    router->pop();
    EXPECT_EQ(router->location(), QStringLiteral("/chats/7"));
    router->pop();
    EXPECT_EQ(router->location(), QStringLiteral("/chats"));
    EXPECT_EQ(router->topPage(), chatsPage);
    EXPECT_FALSE(router->canPop());
    router->pop(); // nothing below: stays
    EXPECT_EQ(router->location(), QStringLiteral("/chats"));

    // The pages of a go leave one by one, back up the nesting.
    router->go(QStringLiteral("/chats/7/info/map"));
    EXPECT_EQ(router->pages().size(), 3);
    // After a go, the bottom page is the chat itself, so two pops end on it and nothing is left to
    // pop.
    QWidget *chatPage = router->pages().first();
    router->pop();
    EXPECT_EQ(router->location(), QStringLiteral("/chats/7/info"));
    router->pop();
    EXPECT_EQ(router->location(), QStringLiteral("/chats/7"));
    EXPECT_EQ(router->topPage(), chatPage);
    EXPECT_FALSE(router->canPop());

    // A go keeps the pages that stay, and going to what is shown changes nothing.
    router->go(QStringLiteral("/chats/7/info"));
    // The chat page built by the earlier go is reused.
    EXPECT_EQ(router->pages().first(), chatPage);
    QWidget *infoPage = router->topPage();
    int changes = 0;
    QObject::connect(router.get(), &AppRouter::locationChanged, root.get(), [&] { ++changes; });
    router->go(QStringLiteral("/chats/7/info"));
    EXPECT_EQ(router->topPage(), infoPage);
    EXPECT_EQ(changes, 0);
    // Another extra is another page.
    router->go(QStringLiteral("/chats/7/info"), QStringLiteral("Team"));
    EXPECT_NE(router->pages().first(), chatPage);
    // Only the go with a new extra counts as a change.
    EXPECT_EQ(changes, 1);

    // Removed pages go away.
    QPointer<QWidget> removed = router->topPage();
    router->go(QStringLiteral("/wallet"));
    // Removal is deferred, so queued events are drained before the QPointer is checked.
    ASSERT_TRUE(drainQueued());
    EXPECT_FALSE(removed);
}

TEST_F(RouterTest, BackButtonOfRoutedPages)
{
    // The app bar's back button of a pushed page pops it.
    router->push(QStringLiteral("/chats/new-direct"));
    EXPECT_EQ(stackNames(), QStringList({"ChatsListPage", "StartDirectChatPage"}));
    auto *back = router->topPage()->findChild<QToolButton *>(QStringLiteral("backButton"));
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->isVisible());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(router->location(), QStringLiteral("/chats"));

    // A page a go left alone (the narrow layout's "Create chat") goes back to the chats tab.
    router->goNamed(QStringLiteral("chat-create"));
    // The go replaced the stack, so the back button below cannot simply pop.
    ASSERT_FALSE(router->canPop());
    EXPECT_EQ(stackNames(), QStringList({"ChatCreateScreen"}));
    back = router->topPage()->findChild<QToolButton *>(QStringLiteral("backButton"));
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->isVisible());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(router->location(), QStringLiteral("/chats"));
    EXPECT_EQ(stackNames(), QStringList({"ChatsListPage"}));
}

TEST_F(RouterTest, BackStepOfTheTopPage)
{
    struct Case {
        QString go;
        QString push; // empty: none
        bool canGoBack;
        QString afterBack;
    };
    // Tabs have no back step. A pushed page pops. A nested go steps up one level. The creation
    // form, the create-map page and the not-found page go back to the chats tab.
    const std::vector<Case> cases = {
        {"/chats", {}, false, "/chats"},
        {"/map", {}, false, "/map"},
        {"/chats", "/wallet", true, "/chats"},
        {"/chats/7/info", {}, true, "/chats/7"},
        {"/chats/create", {}, true, "/chats"},
        {"/points/create-map", {}, true, "/chats"},
        {"/no/such/page", {}, true, "/chats"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.go.toStdString() + " " + c.push.toStdString());
        router->go(QStringLiteral("/chats")); // each case is opened from the chats tab
        router->go(c.go);
        if (!c.push.isEmpty())
            router->push(c.push);
        EXPECT_EQ(router->canGoBack(), c.canGoBack);
        router->goBack();
        EXPECT_EQ(router->location(), c.afterBack);
    }
}

// A page that a go put in place of the opener's (the narrow layout's map pins, the wallet from the profile, a
// point's chat link) goes back to that opener, one step at a time, not to the chats tab; a tab forgets them.
TEST_F(RouterTest, BackReturnsToWhereTheUserCameFrom)
{
    struct Case {
        const char *name;
        QStringList gos; // from a fresh chats tab, in order
        QStringList backs; // the location after each back step
    };
    // For "a tab starts afresh": /map, /point/5, /profile, /wallet backs only to /profile, because
    // going to a tab drops the chain before it. For "not to a finished creation form": /map,
    // /chats/create, /chats/7 backs straight to /map, skipping the form.
    const std::vector<Case> cases = {
        { "a point from the map tab", { "/map", "/point/5" }, { "/map" } },
        { "the wallet from the profile", { "/profile", "/wallet" }, { "/profile" } },
        { "a chain of pages", { "/map", "/point/5", "/chats/7" }, { "/point/5", "/map" } },
        { "nested pages first", { "/notifications", "/chats/7/info" }, { "/chats/7", "/notifications" } },
        { "a tab starts afresh", { "/map", "/point/5", "/profile", "/wallet" }, { "/profile" } },
        { "not to a finished creation form", { "/map", "/chats/create", "/chats/7" }, { "/map" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        router->go(QStringLiteral("/chats"));
        for (const QString &location : c.gos)
            router->go(location);
        for (const QString &expected : c.backs) {
            ASSERT_TRUE(router->canGoBack());
            router->goBack();
            EXPECT_EQ(router->location(), expected);
        }
        // After the last expected step, the location is a tab, and no further step exists.
        EXPECT_FALSE(router->canGoBack()) << "a tab is where back steps end";
    }
    // The wallet's own back arrow takes the same step.
    router->go(QStringLiteral("/profile"));
    // Named navigation to the wallet from the profile, the same opener as in the case table.
    router->goNamed(QStringLiteral("wallet"));
    auto *back = router->topPage()->findChild<QToolButton *>(QStringLiteral("backButton"));
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->isVisible());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(router->location(), QStringLiteral("/profile"));
}

TEST_F(RouterTest, NamedRoutes)
{
    // Path parameters are percent-encoded when the location is built (the space becomes %20 and
    // the slash %2F), and the reader decodes them back.
    router->goNamed(QStringLiteral("chat"), {{"chatId", "a b/c"}}, {{"messageId", uuid}});
    EXPECT_EQ(router->location(), QStringLiteral("/chats/a%20b%2Fc?messageId=") + uuid);
    EXPECT_EQ(ChatScreenInputs::from(top()).chatId, QStringLiteral("a b/c"));
    EXPECT_EQ(ChatScreenInputs::from(top()).messageId, uuid);

    // Pushed over the chat from the previous go, which stays at the bottom under the new chain.
    router->pushNamed(QStringLiteral("chat-map"), {{"chatId", "7"}});
    EXPECT_EQ(router->location(), QStringLiteral("/chats/7/info/map"));
    EXPECT_EQ(stackNames(), QStringList({"ChatScreen", "(chat)", "(chat-info)", "ChatMapPage"}));

    // The & in a query value survives the trip through the location.
    router->goNamed(QStringLiteral("register"), {}, {{"referralToken", "x&y"}});
    EXPECT_EQ(RegisterInputs::from(top()).referralToken, QStringLiteral("x&y"));

    router->goNamed(QStringLiteral("buy-tolvens"));
    EXPECT_EQ(router->location(), QStringLiteral("/wallet/buy"));

    // A named route with its required parameter missing gives an empty location, as an unknown
    // name does. Going to it shows NotFoundPage.
    EXPECT_EQ(router->namedLocation(QStringLiteral("chat")), QString());
    EXPECT_EQ(router->namedLocation(QStringLiteral("no-such-route")), QString());
    router->goNamed(QStringLiteral("chat"));
    EXPECT_EQ(stackNames(), QStringList({"NotFoundPage"}));
}

TEST(RouterStartTest, InitialLocation)
{
    struct Case {
        QString platformLocation;
        QString expected;
    };
    // An empty or root platform location starts at /chats, and any other is kept.
    for (const Case &c : std::vector<Case>{{"", "/chats"}, {"/", "/chats"}, {"/wallet", "/wallet"}}) {
        AppRouter router(routeTable(), buildShell);
        router.setInitialLocation(c.platformLocation);
        // The caller takes ownership of the navigator. Deleting it leaves the router with no
        // navigator and no pages.
        std::unique_ptr<QWidget> navigator(router.rootNavigator());
        EXPECT_EQ(router.location(), c.expected);
        EXPECT_EQ(router.existingRootNavigator(), navigator.get());
        navigator.reset();
        // The caller owned the navigator; the router starts over with a new one.
        EXPECT_EQ(router.existingRootNavigator(), nullptr);
        EXPECT_TRUE(router.pages().isEmpty());
    }
}

} // namespace
} // namespace moxil::test
