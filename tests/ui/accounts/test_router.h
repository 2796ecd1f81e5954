#pragma once

// A router over a few stand-in routes (each page a label named after its route), for pages whose taps
// navigate: the test reads the router's location instead of building the real screens. The routes named in
// `realPages` build the application's own pages with the route table's builders, as the one opener puts them
// on the right-hand panel.

#include "presentation/navigation/app_router.h"
#include "presentation/navigation/route.h"
#include "presentation/shell/route_table.h"

#include <QLabel>
#include <QStringList>

#include <memory>

namespace moxil::test {

// The application's route named `name`, searched through the nested routes.
inline const Route *applicationRoute(const QList<Route> &routes, const QString &name)
{
    for (const Route &route : routes) {
        if (route.name == name)
            return &route;
        if (const Route *nested = applicationRoute(route.routes, name))
            return nested;
    }
    return nullptr;
}

inline std::unique_ptr<AppRouter> makeStandInRouter(const QStringList &realPages = {})
{
    static const QList<Route> application = routeTable();
    QList<Route> routes;
    const auto add = [&routes, &realPages](const char *path, const char *name) {
        Route route;
        route.path = QString::fromLatin1(path);
        route.name = QString::fromLatin1(name);
        route.page = [name](const RouteMatch &, QWidget *parent) -> QWidget * {
            return new QLabel(QString::fromLatin1(name), parent);
        };
        if (const Route *real = realPages.contains(route.name) ? applicationRoute(application, route.name) : nullptr) {
            route.page = real->page;
            route.stateHolder = real->stateHolder;
            route.onPanel = real->onPanel;
            route.selectsChat = real->selectsChat;
            route.selectsPoint = real->selectsPoint;
        }
        routes << route;
    };
    add("/chats", "chats");
    add("/wallet", "wallet");
    add("/chats/:chatId", "chat");
    add("/chats/:chatId/info", "chat-info");
    add("/chats/:chatId/info/map", "chat-map");
    add("/point/:pointId", "point-details");
    add("/profile/edit", "profile-edit");
    add("/profile/privacy", "privacy-settings");
    add("/profile/notifications", "notification-settings");
    add("/profile/security", "security-settings");
    add("/profile/account", "account-settings");
    add("/profile/reputation", "reputation");
    auto router = std::make_unique<AppRouter>(routes);
    router->rootNavigator(); // starts at the initial location, so a push can be popped
    return router;
}

} // namespace moxil::test
