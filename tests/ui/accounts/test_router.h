#pragma once

// A router over a few stand-in routes (each page a label named after its route), for pages whose taps
// navigate: the test reads the router's location instead of building the real screens.

#include "presentation/navigation/app_router.h"
#include "presentation/navigation/route.h"

#include <QLabel>

#include <memory>

namespace moxil::test {

inline std::unique_ptr<AppRouter> makeStandInRouter()
{
    QList<Route> routes;
    const auto add = [&routes](const char *path, const char *name) {
        Route route;
        route.path = QString::fromLatin1(path);
        route.name = QString::fromLatin1(name);
        route.page = [name](const RouteMatch &, QWidget *parent) -> QWidget * {
            return new QLabel(QString::fromLatin1(name), parent);
        };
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
