#include "presentation/pages/chat_info/chat_info_navigation.h"

#include "presentation/navigation/app_router.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/navigation/right_panel_stack.h"
#include "presentation/navigation/route.h"

#include <QUrl>
#include <QWidget>

namespace moxil {

namespace {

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

QString chatPathSegment(const QString &key)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(key));
}

QWidget *pageFromRoute(const QString &routeName, const QMap<QString, QString> &pathParameters, const QVariant &extra)
{
    const Route *route = findRoute(appRouter().routes(), routeName);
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
    if (panelOnScreen(context)) {
        if (QWidget *page = pageFromRoute(routeName, pathParameters, extra)) {
            pushOnPanel(page);
            return;
        }
    }
    routerFor(context).pushNamed(routeName, pathParameters, {}, extra);
}

void pushLocation(QWidget *context, const QString &location, const QVariant &extra)
{
    routerFor(context).push(location, extra);
}

void goLocation(QWidget *context, const QString &location)
{
    routerFor(context).go(location);
}

void closeChatInfoPage(QWidget *page, const QVariant &result)
{
    if (closeRightPanelPage(page, result))
        return;
    AppRouter &router = routerFor(page);
    if (router.canGoBack())
        router.goBack();
}

} // namespace moxil
