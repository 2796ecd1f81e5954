#include "ui/sweep/sweep_routes.h"

#include "presentation/navigation/app_router.h"
#include "presentation/navigation/route.h"
#include "presentation/shell/route_table.h"

namespace moxil::test {

namespace {

// One page of the sweep: the route's name, the kind of its argument (empty when it takes one kind only) and
// what the router needs to build its location.
struct Row {
    const char *routeName;
    const char *kind;
    AppRouter::Parameters pathParameters;
    AppRouter::Parameters queryParameters;
};

// The pages swept, written out. A chat is seen from every seat; the pages nested in it (info, admin pages) from
// the owner's seat, which shows all their controls, and the info page also from a member's and from the direct
// chat. The points list shows one chat's points, as its openers ask.
QList<Row> rows()
{
    using namespace sweepdemo;
    const auto chat = [](const QString &id) { return AppRouter::Parameters { { QStringLiteral("chatId"), id } }; };
    const auto point = [](const QString &id) { return AppRouter::Parameters { { QStringLiteral("pointId"), id } }; };
    const auto user = [](const QString &name) { return AppRouter::Parameters { { QStringLiteral("username"), name } }; };
    return {
        { "chats", "", {}, {} },
        { "map", "", {}, {} },
        { "notifications", "", {}, {} },
        { "profile", "", {}, {} },
        { "chat-create", "", {}, {} },
        { "chat-new-direct", "", {}, {} },
        { "profile-edit", "", {}, {} },
        { "privacy-settings", "", {}, {} },
        { "notification-settings", "", {}, {} },
        { "security-settings", "", {}, {} },
        { "account-settings", "", {}, {} },
        { "blocked-users", "", {}, {} },
        { "reputation", "", {}, {} },
        { "chat", "owner", chat(ownChat), {} },
        { "chat", "member", chat(memberChat), {} },
        { "chat", "admin", chat(adminChat), {} },
        { "chat", "outside", chat(outsideChat), {} },
        { "chat", "direct", chat(directChat), {} },
        { "chat-moderation", "", chat(ownChat), {} },
        { "chat-invite", "", chat(ownChat), {} },
        { "chat-info", "owner", chat(ownChat), {} },
        { "chat-info", "member", chat(memberChat), {} },
        { "chat-info", "direct", chat(directChat), {} },
        { "chat-edit", "", chat(ownChat), {} },
        { "chat-map", "", chat(ownChat), {} },
        { "chat-roles", "", chat(ownChat), {} },
        { "chat-bans", "", chat(ownChat), {} },
        { "chat-leaderboard", "", chat(ownChat), {} },
        { "chat-ttl", "", chat(ownChat), {} },
        { "wallet", "", {}, {} },
        { "buy-tolvens", "", {}, {} },
        { "ad-rewards", "", {}, {} },
        { "referrals", "", {}, {} },
        { "point-create-map", "", {}, {} },
        { "points-list", "", {}, chat(ownChat) },
        { "point-details", "own", point(ownPoint), {} },
        { "point-details", "other", point(otherPoint), {} },
        { "point-details", "outside", point(outsidePoint), {} },
        { "checkin", "", {}, {} },
        { "user-profile", "own", user(ownUser), {} },
        { "user-profile", "other", user(otherUser), {} },
        { "login", "", {}, {} },
        { "register", "", {}, {} },
        { "forgot-password", "", {}, {} },
    };
}

void collectNames(const QList<Route> &routes, QList<QString> &into)
{
    for (const Route &route : routes) {
        if (route.page)
            into << route.name;
        collectNames(route.routes, into);
    }
}

} // namespace

QList<SweepRoute> sweepRoutes()
{
    // The router's own way from a name to a location, over the application's table.
    const AppRouter router(routeTable());
    QList<SweepRoute> routes;
    for (const Row &row : rows()) {
        SweepRoute entry;
        entry.routeName = QString::fromLatin1(row.routeName);
        entry.location = router.namedLocation(entry.routeName, row.pathParameters, row.queryParameters);
        entry.id = entry.routeName;
        if (*row.kind)
            entry.id += QLatin1Char('_') + QLatin1String(row.kind);
        entry.id.replace(QLatin1Char('-'), QLatin1Char('_'));
        routes << entry;
    }
    return routes;
}

std::vector<SweepRoute> sweepRouteList()
{
    const QList<SweepRoute> routes = sweepRoutes();
    return { routes.begin(), routes.end() };
}

QList<QString> routeTablePageNames()
{
    QList<QString> names;
    collectNames(routeTable(), names);
    return names;
}

} // namespace moxil::test
