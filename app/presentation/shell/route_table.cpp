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
// `sl`, provides it on `host` and adds the first event.

namespace moxil {

namespace {

QString encodeSegment(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

Route redirect(const QString &path, Route::Redirect target)
{
    Route route;
    route.path = path;
    route.redirect = std::move(target);
    return route;
}

Route page(const QString &path, const QString &name, Route::PageBuilder builder, bool guarded,
           QList<Route> nested = {})
{
    Route route;
    route.path = path;
    route.name = name;
    route.page = std::move(builder);
    route.guarded = guarded;
    route.routes = std::move(nested);
    return route;
}

Route tab(const QString &path, const QString &name, Route::PageBuilder builder)
{
    Route route = page(path, name, std::move(builder), true);
    route.inShell = true;
    return route;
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
    return new ChatScreen(ChatScreenArgs {in.chatId, in.name, in.messageId, std::nullopt, ChatMode::regular, std::nullopt},
                          parent);
}

QWidget *editChatPage(const RouteMatch &match, QWidget *parent)
{
    return editChatRoutePage(match, parent);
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

QList<Route> routeTable()
{
    // Path parameters put into a redirect's target are percent-encoded again, so a decoded "/", "?" or "&"
    // stays part of its value instead of changing the target.
    QList<Route> routes;

    // 1-3
    routes << redirect(QStringLiteral("/"), [](const RouteMatch &) { return QStringLiteral("/chats"); });
    routes << redirect(QStringLiteral("/l/:chatUsername/:messageId"), [](const RouteMatch &m) {
        return QStringLiteral("/chats/") + encodeSegment(m.pathParameter(QStringLiteral("chatUsername")))
            + QStringLiteral("?messageId=") + encodeSegment(m.pathParameter(QStringLiteral("messageId")));
    });
    routes << redirect(QStringLiteral("/l/:username"), [](const RouteMatch &m) {
        return QStringLiteral("/users/") + encodeSegment(m.pathParameter(QStringLiteral("username")));
    });

    // 4-7: the tabs, inside the shell.
    Route chats = tab(QStringLiteral("/chats"), QStringLiteral("chats"), buildChatsListPage);
    chats.stateHolder = [](QWidget *host, const RouteMatch &) { provideChatsListBloc(host); };
    routes << chats;
    Route map = tab(QStringLiteral("/map"), QStringLiteral("map"), mapPage);
    map.stateHolder = [](QWidget *host, const RouteMatch &) { provideMapBloc(host); };
    routes << map;
    routes << tab(QStringLiteral("/notifications"), QStringLiteral("notifications"), notificationsRoutePage);
    Route profile = tab(QStringLiteral("/profile"), QStringLiteral("profile"), profileRoutePage);
    profile.stateHolder = provideProfileHolder;
    routes << profile;

    // 8-15
    Route chatCreate = page(QStringLiteral("/chats/create"), QStringLiteral("chat-create"),
                            chatCreateRoutePage, true);
    chatCreate.stateHolder = nullptr; // ChatCreationBloc from sl, no first event.
    chatCreate.backStep = false;
    routes << chatCreate;
    Route newDirect = page(QStringLiteral("/chats/new-direct"), QStringLiteral("chat-new-direct"),
                           buildStartDirectChatPage, true);
    newDirect.backStep = false;
    routes << newDirect;
    Route profileEdit = page(QStringLiteral("/profile/edit"), QStringLiteral("profile-edit"), editProfileRoutePage, true);
    profileEdit.stateHolder = provideProfileHolder;
    routes << profileEdit;
    routes << page(QStringLiteral("/profile/privacy"), QStringLiteral("privacy-settings"), privacySettingsRoutePage,
                   true);
    routes << page(QStringLiteral("/profile/notifications"), QStringLiteral("notification-settings"),
                   notificationsSettingsRoutePage, true);
    routes << page(QStringLiteral("/profile/security"), QStringLiteral("security-settings"), securitySettingsRoutePage,
                   true);
    routes << page(QStringLiteral("/profile/account"), QStringLiteral("account-settings"), accountSettingsRoutePage,
                   true);
    // The blocked users open as a page of their own on narrow windows.
    routes << page(QStringLiteral("/profile/blocked"), QStringLiteral("blocked-users"), blockedContactsRoutePage, true);
    Route reputation
        = page(QStringLiteral("/profile/reputation"), QStringLiteral("reputation"), reputationRoutePage, true);
    reputation.stateHolder = provideProfileHolder;
    routes << reputation;

    // 16-25: the chat and its nested pages.
    const QList<Route> chatInfoPages = {
        page(QStringLiteral("edit"), QStringLiteral("chat-edit"), editChatPage, true),
        page(QStringLiteral("map"), QStringLiteral("chat-map"),
             [](const RouteMatch &match, QWidget *parent) -> QWidget * {
                 return new ChatMapPage(match.pathParameter(QStringLiteral("chatId")), parent);
             },
             true),
        redirect(QStringLiteral("territory-management"),
                 [](const RouteMatch &m) {
                     return QStringLiteral("/chats/") + encodeSegment(m.pathParameter(QStringLiteral("chatId")))
                         + QStringLiteral("/info/map");
                 }),
        page(QStringLiteral("roles"), QStringLiteral("chat-roles"), chatRolesRoutePage,
             true),
        page(QStringLiteral("bans"), QStringLiteral("chat-bans"), chatBansRoutePage,
             true),
        page(QStringLiteral("leaderboard"), QStringLiteral("chat-leaderboard"),
             chatLeaderboardRoutePage, true),
        page(QStringLiteral("lifetime"), QStringLiteral("chat-ttl"), chatTtlRoutePage, true),
    };
    routes << page(QStringLiteral("/chats/:chatId"), QStringLiteral("chat"), chatScreen, true,
                   {
                       page(QStringLiteral("moderation"), QStringLiteral("chat-moderation"), chatModerationRoutePage, true),
                       page(QStringLiteral("invite"), QStringLiteral("chat-invite"), buildInvitePage, true),
                       page(QStringLiteral("info"), QStringLiteral("chat-info"),
                            chatInfoRoutePage, true, chatInfoPages),
                   });

    // 26-29: the wallet; its sub-routes show the wallet page again.
    routes << page(QStringLiteral("/wallet"), QStringLiteral("wallet"), walletRoutePage, true,
                   {
                       page(QStringLiteral("buy"), QStringLiteral("buy-tolvens"), walletRoutePage, true),
                       page(QStringLiteral("ad-rewards"), QStringLiteral("ad-rewards"), walletRoutePage, true),
                       page(QStringLiteral("referrals"), QStringLiteral("referrals"), walletRoutePage, true),
                   });

    // 30-33
    Route pointCreate = page(QStringLiteral("/points/create-map"), QStringLiteral("point-create-map"),
                             pointCreateMapRoutePage, true);
    pointCreate.backStep = false;
    routes << pointCreate;
    routes << page(QStringLiteral("/points"), QStringLiteral("points-list"), pointsListRoutePage, true);
    routes << page(QStringLiteral("/point/:pointId"), QStringLiteral("point-details"), pointDetailsScreen, true);
    routes << page(QStringLiteral("/checkin"), QStringLiteral("checkin"), checkinScreen, true);

    // 34-38: open without signing in.
    routes << page(QStringLiteral("/users/:username"), QStringLiteral("user-profile"), userProfileRoutePage, false);
    routes << page(QStringLiteral("/login"), QStringLiteral("login"), loginScreen, false);
    routes << page(QStringLiteral("/auth/register"), QStringLiteral("register"), registerScreen, false);
    routes << redirect(QStringLiteral("/referral/:token"), [](const RouteMatch &m) {
        return QStringLiteral("/auth/register?referralToken=") + encodeSegment(m.pathParameter(QStringLiteral("token")));
    });
    routes << page(QStringLiteral("/auth/forgot-password"), QStringLiteral("forgot-password"), forgotPasswordScreen,
                   false);
    return routes;
}

} // namespace moxil
