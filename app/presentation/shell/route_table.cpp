#include "presentation/shell/route_table.h"

#include "presentation/navigation/not_found_page.h"
#include "presentation/navigation/route_inputs.h"
#include "presentation/pages/auth/forgot_password_screen.h"
#include "presentation/pages/auth/login_screen.h"
#include "presentation/pages/auth/register_screen.h"
#include "presentation/pages/chat/chat_screen.h"
#include "presentation/pages/chats/chats_routes.h"
#include "presentation/pages/map/checkin_screen.h"
#include "presentation/pages/map/map_bloc_host.h"
#include "presentation/pages/map/map_page.h"
#include "presentation/pages/point/point_details_screen.h"
#include "presentation/pages/territory/chat_map_page.h"
#include "presentation/shell/routes_accounts.h"
#include "presentation/shell/routes_chat_admin.h"
#include "presentation/shell/routes_chat_info.h"
#include "presentation/shell/routes_point_edit.h"

#include <QUrl>

// A route whose page has a state holder names it in its `stateHolder` hook: the hook makes the holder from
// `sl`, provides it on `host` and adds the first event. The table's flags also say how the one opener
// (page_navigation.h) places each page on the right-hand panel.

namespace moxil {

namespace {

QString encodeSegment(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// How a row of the table behaves; rows without flags are guarded pages pushed on top of the panel.
enum Flag : unsigned {
    kOpen = 1u << 0, // shown without signing in
    kInShell = 1u << 1, // a tab, inside the main layout
    kNoBackStep = 1u << 2, // a creation form: not gone back to once it opened what it made
    kHome = 1u << 3, // where the router starts and back steps end
    kSignIn = 1u << 4, // where guards send a signed-out user
    kReplacesPanel = 1u << 5, // a go makes it the panel's only page
    kFromColumn = 1u << 6, // ... when opened from the left column; over a panel page it goes on top
    kOverContent = 1u << 7, // on top of what the panel shows, in place of its empty page
};

struct Row {
    const char *path;
    const char *name;
    Route::PageBuilder page;
    unsigned flags = 0;
    Route::StateHolder stateHolder = {};
    const char *selectsChat = "";
    const char *selectsPoint = "";
    QList<Route> nested = {};
};

Route route(const Row &row)
{
    Route route;
    route.path = QString::fromLatin1(row.path);
    route.name = QString::fromLatin1(row.name);
    route.page = row.page;
    route.stateHolder = row.stateHolder;
    route.guarded = !(row.flags & kOpen);
    route.inShell = row.flags & kInShell;
    route.backStep = !(row.flags & kNoBackStep);
    route.home = row.flags & kHome;
    route.signIn = row.flags & kSignIn;
    if (row.flags & kOverContent)
        route.onPanel = Route::OnPanel::pushOverContent;
    else if (row.flags & kReplacesPanel)
        route.onPanel = row.flags & kFromColumn ? Route::OnPanel::replaceFromColumn : Route::OnPanel::replace;
    route.selectsChat = QString::fromLatin1(row.selectsChat);
    route.selectsPoint = QString::fromLatin1(row.selectsPoint);
    route.routes = row.nested;
    return route;
}

Route redirect(const char *path, Route::Redirect target)
{
    Route route;
    route.path = QString::fromLatin1(path);
    route.redirect = std::move(target);
    return route;
}

// A redirect to `prefix` + the encoded parameter + `suffix`.
Route redirectWith(const char *path, const char *prefix, const char *parameter, const char *suffix = "")
{
    return redirect(path, [prefix, parameter, suffix](const RouteMatch &m) {
        return QString::fromLatin1(prefix) + encodeSegment(m.pathParameter(QString::fromLatin1(parameter)))
            + QString::fromLatin1(suffix);
    });
}

QWidget *mapPage(const RouteMatch &match, QWidget *parent)
{
    const MapPageInputs in = MapPageInputs::from(match);
    return new MapPage(in.initialCenter, in.initialTag, parent);
}

QWidget *checkinScreen(const RouteMatch &, QWidget *parent)
{
    return new CheckinScreen(parent);
}

QWidget *chatScreen(const RouteMatch &match, QWidget *parent)
{
    const ChatScreenInputs in = ChatScreenInputs::from(match);
    return new ChatScreen(
        ChatScreenArgs { in.chatId, in.name, in.messageId, in.peerUserId, in.mode, in.peerUsername }, parent);
}

QWidget *editChatPage(const RouteMatch &match, QWidget *parent)
{
    return editChatRoutePage(match, parent);
}

QWidget *chatMapPage(const RouteMatch &match, QWidget *parent)
{
    return new ChatMapPage(match.pathParameter(QStringLiteral("chatId")), parent);
}

QWidget *pointDetailsScreen(const RouteMatch &match, QWidget *parent)
{
    return new PointDetailsScreen(match.pathParameter(QStringLiteral("pointId")), parent);
}

QWidget *loginScreen(const RouteMatch &, QWidget *parent)
{
    return new LoginScreen(parent);
}

QWidget *registerScreen(const RouteMatch &match, QWidget *parent)
{
    return new RegisterScreen(RegisterInputs::from(match).referralToken, parent);
}

QWidget *forgotPasswordScreen(const RouteMatch &, QWidget *parent)
{
    return new ForgotPasswordScreen(parent);
}

} // namespace

// Path parameters put into a redirect's target are percent-encoded again, so a decoded "/", "?" or "&" stays
// part of its value instead of changing the target.
static QList<Route> chatRoutes()
{
    const QList<Route> infoPages = {
        route({ "edit", "chat-edit", editChatPage }),
        route({ "map", "chat-map", chatMapPage }),
        redirectWith("territory-management", "/chats/", "chatId", "/info/map"),
        route({ "roles", "chat-roles", chatRolesRoutePage }),
        route({ "bans", "chat-bans", chatBansRoutePage }),
        route({ "leaderboard", "chat-leaderboard", chatLeaderboardRoutePage }),
        route({ "lifetime", "chat-ttl", chatTtlRoutePage }),
    };
    const QList<Route> chatPages = {
        route({ "moderation", "chat-moderation", chatModerationRoutePage }),
        route({ "invite", "chat-invite", buildInvitePage }),
        route({ "info", "chat-info", chatInfoRoutePage, 0, {}, "", "", infoPages }),
    };
    return { route({ "/chats/:chatId", "chat", chatScreen, kReplacesPanel, {}, "chatId", "", chatPages }) };
}

QList<Route> routeTable()
{
    const auto chatsHolder = [](QWidget *host, const RouteMatch &) { provideChatsListBloc(host); };
    const auto mapHolder = [](QWidget *host, const RouteMatch &) { provideMapBloc(host); };
    const QList<Route> walletPages = {
        route({ "buy", "buy-tolvens", walletRoutePage }),
        route({ "ad-rewards", "ad-rewards", walletRoutePage }),
        route({ "referrals", "referrals", walletRoutePage }),
    };
    QList<Route> routes = {
        redirect("/", [](const RouteMatch &) { return QStringLiteral("/chats"); }),
        redirect("/l/:chatUsername/:messageId",
            [](const RouteMatch &m) {
                return QStringLiteral("/chats/") + encodeSegment(m.pathParameter(QStringLiteral("chatUsername")))
                    + QStringLiteral("?messageId=") + encodeSegment(m.pathParameter(QStringLiteral("messageId")));
            }),
        redirectWith("/l/:username", "/users/", "username"),
        // The tabs, inside the shell.
        route({ "/chats", "chats", buildChatsListPage, kInShell | kHome, chatsHolder }),
        route({ "/map", "map", mapPage, kInShell | kReplacesPanel, mapHolder }),
        route({ "/notifications", "notifications", notificationsRoutePage, kInShell }),
        route({ "/profile", "profile", profileRoutePage, kInShell, provideProfileHolder }),
        // ChatCreationBloc comes from sl, with no first event.
        route({ "/chats/create", "chat-create", chatCreateRoutePage, kNoBackStep | kReplacesPanel }),
        route({ "/chats/new-direct", "chat-new-direct", buildStartDirectChatPage, kNoBackStep | kOverContent }),
        route({ "/profile/edit", "profile-edit", editProfileRoutePage, 0, provideProfileHolder }),
        route({ "/profile/privacy", "privacy-settings", privacySettingsRoutePage }),
        route({ "/profile/notifications", "notification-settings", notificationsSettingsRoutePage }),
        route({ "/profile/security", "security-settings", securitySettingsRoutePage }),
        route({ "/profile/account", "account-settings", accountSettingsRoutePage }),
        route({ "/profile/blocked", "blocked-users", blockedContactsRoutePage }),
        route({ "/profile/reputation", "reputation", reputationRoutePage, 0, provideProfileHolder }),
    };
    routes << chatRoutes();
    routes << QList<Route> {
        // The wallet's sub-routes show the wallet page again.
        route({ "/wallet", "wallet", walletRoutePage, 0, {}, "", "", walletPages }),
        route({ "/points/create-map", "point-create-map", pointCreateMapRoutePage, kNoBackStep | kReplacesPanel }),
        route({ "/points", "points-list", pointsListRoutePage }),
        route({ "/point/:pointId", "point-details", pointDetailsScreen, kReplacesPanel | kFromColumn, {}, "",
            "pointId" }),
        route({ "/checkin", "checkin", checkinScreen }),
        // Open without signing in.
        route({ "/users/:username", "user-profile", userProfileRoutePage, kOpen }),
        route({ "/login", "login", loginScreen, kOpen | kSignIn }),
        route({ "/auth/register", "register", registerScreen, kOpen }),
        redirectWith("/referral/:token", "/auth/register?referralToken=", "token"),
        route({ "/auth/forgot-password", "forgot-password", forgotPasswordScreen, kOpen }),
    };
    return routes;
}

} // namespace moxil
