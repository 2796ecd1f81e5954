#include "presentation/pages/chat_info/chat_info_navigation.h"

#include "core/di/provider.h"
#include "core/layout/right_panel_controller.h"
#include "core/layout/right_panel_stack.h"
#include "core/navigation/app_router.h"
#include "core/navigation/route.h"
#include "core/navigation/route_table.h"
#include "core/utils/background_task.h"
#include "presentation/pages/map/map_navigation.h"

#include <QUrl>
#include <QWidget>

namespace moxil {

namespace {

AppRouter &routerOf(QWidget *context)
{
    AppRouter *router = context ? lookup<AppRouter>(context) : nullptr;
    return router ? *router : appRouter();
}

const Route *findRoute(const QList<Route> &routes, const QString &name)
{
    for (const Route &route : routes) {
        if (route.name == name)
            return &route;
        if (const Route *nested = findRoute(route.routes, name))
            return nested;
    }
    return nullptr;
}

} // namespace

ChatInfoNotifier *ChatInfoNotifier::instance()
{
    static ChatInfoNotifier *notifier = new ChatInfoNotifier;
    return notifier;
}

bool chatInfoUsesPanel(const QWidget *context)
{
    return isWideWindow(context) && RightPanelController::instance()->panelStack();
}

QString chatPathSegment(const QString &key)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(key));
}

void pushPanelPage(QWidget *page)
{
    startDetached(
        [](QWidget *p) -> QCoro::Task<void> { co_await RightPanelController::instance()->pushOnTop(p); }(page),
        QStringLiteral("Chat info page on the right panel"));
}

QWidget *pageFromRoute(const QString &routeName, const QMap<QString, QString> &pathParameters, const QVariant &extra)
{
    static const QList<Route> routes = routeTable();
    const Route *route = findRoute(routes, routeName);
    if (!route || !route->page)
        return nullptr;
    RouteMatch match;
    match.name = routeName;
    match.pathParameters = pathParameters;
    match.extra = extra;
    return route->page(match, nullptr);
}

void openRoutePage(
    QWidget *context, const QString &routeName, const QMap<QString, QString> &pathParameters, const QVariant &extra)
{
    if (chatInfoUsesPanel(context)) {
        if (QWidget *page = pageFromRoute(routeName, pathParameters, extra)) {
            pushPanelPage(page);
            return;
        }
    }
    routerOf(context).pushNamed(routeName, pathParameters, {}, extra);
}

void pushLocation(QWidget *context, const QString &location, const QVariant &extra)
{
    routerOf(context).push(location, extra);
}

void goLocation(QWidget *context, const QString &location)
{
    routerOf(context).go(location);
}

void closeChatInfoPage(QWidget *page, const QVariant &result)
{
    if (closeRightPanelPage(page, result))
        return;
    AppRouter &router = routerOf(page);
    if (router.canGoBack())
        router.goBack();
}

} // namespace moxil
