#include "ui/sweep/sweep_routes.h"

#include "presentation/navigation/route.h"
#include "presentation/shell/route_table.h"

#include <QRegularExpression>

namespace moxil::test {

namespace {

struct Argument {
    QString kind; // appended to the id; empty when the parameter has one kind only
    QString value;
};

// The kinds each path parameter is swept with. The chat's own page is seen from every seat; the pages nested
// in it (info, admin pages) from the owner's seat, which shows all their controls, and the info page also from a
// member's and from the direct chat.
QList<Argument> argumentsFor(const QString &parameter, const QString &routeName)
{
    using namespace sweepdemo;
    if (parameter == QLatin1String("chatId")) {
        if (routeName == QLatin1String("chat"))
            return { { QStringLiteral("owner"), ownChat }, { QStringLiteral("member"), memberChat },
                { QStringLiteral("admin"), adminChat }, { QStringLiteral("outside"), outsideChat },
                { QStringLiteral("direct"), directChat } };
        if (routeName == QLatin1String("chat-info"))
            return { { QStringLiteral("owner"), ownChat }, { QStringLiteral("member"), memberChat },
                { QStringLiteral("direct"), directChat } };
        return { { QString(), ownChat } };
    }
    if (parameter == QLatin1String("pointId"))
        return { { QStringLiteral("own"), ownPoint }, { QStringLiteral("other"), otherPoint },
            { QStringLiteral("outside"), outsidePoint } };
    if (parameter == QLatin1String("username"))
        return { { QStringLiteral("own"), ownUser }, { QStringLiteral("other"), otherUser } };
    return {};
}

// What the openers put in the query of a page that reads one: the points list shows one chat's points.
QString queryFor(const QString &routeName)
{
    if (routeName == QLatin1String("points-list"))
        return QStringLiteral("?chatId=") + sweepdemo::ownChat;
    return {};
}

void collect(const QList<Route> &routes, const QString &parentPath, QList<SweepRoute> &into)
{
    static const QRegularExpression parameterPattern(QStringLiteral(":([A-Za-z]+)"));
    for (const Route &route : routes) {
        const QString path = route.path.startsWith(QLatin1Char('/')) ? route.path
                                                                      : parentPath + QLatin1Char('/') + route.path;
        if (route.page) {
            // The paths of the table take one parameter at most.
            const QRegularExpressionMatch parameter = parameterPattern.match(path);
            QList<Argument> arguments = { { QString(), QString() } };
            if (parameter.hasMatch())
                arguments = argumentsFor(parameter.captured(1), route.name);
            for (const Argument &argument : arguments) {
                SweepRoute entry;
                entry.routeName = route.name;
                entry.location = parameter.hasMatch() ? QString(path).replace(parameter.captured(0), argument.value)
                                                      : path;
                entry.location += queryFor(route.name);
                entry.id = route.name;
                if (!argument.kind.isEmpty())
                    entry.id += QLatin1Char('_') + argument.kind;
                entry.id.replace(QLatin1Char('-'), QLatin1Char('_'));
                into << entry;
            }
        }
        collect(route.routes, path, into);
    }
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
    QList<SweepRoute> routes;
    collect(routeTable(), QString(), routes);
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
