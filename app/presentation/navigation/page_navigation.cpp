/*
 * Decides where a page opened from a widget appears: on the right-hand panel, or through the
 * router. It also closes pages in whichever place holds them. openPage resolves the location with
 * the router. When the panel is on screen beside the opener and the route has a page, openPage
 * builds it for the panel and replaces the panel's content or pushes onto it; otherwise routeTo
 * calls the router. pagePlace walks up from a widget to classify it, and the close, leave and
 * highlight functions branch on its answer.
 */
#include "presentation/navigation/page_navigation.h"

#include "core/di/provider.h"
#include "core/utils/background_task.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/panel_presence.h"
#include "presentation/navigation/right_panel_controller.h"
#include "presentation/navigation/right_panel_placeholder.h"
#include "presentation/navigation/right_panel_stack.h"
#include "presentation/navigation/route.h"
#include "presentation/navigation/route_page.h"
#include "presentation/navigation/shell_actions.h"

#include <QPointer>
#include <QWidget>

namespace moxil {

namespace {

const char *const windowPageProperty = "moxilCoversWindow";
// openPage sets this flag on panel pages whose route has no backStep.
const char *const noWayBackProperty = "moxilNoWayBack"; // a panel page not to return to once it opened another

// `opener` sits on a panel page that keeps the way back to it (not a creation form).
bool onPanelPageWithWayBack(const QWidget *opener)
{
    if (!opener || !RightPanelStack::of(opener))
        return false;
    // Checks every widget from the opener up to, but not including, the stack, so the flag counts
    // whether it is on the page itself or on a container inside it.
    for (const QWidget *w = opener; w && !qobject_cast<const RightPanelStack *>(w); w = w->parentWidget()) {
        if (w->property(noWayBackProperty).toBool())
            return false;
    }
    return true;
}

// Shown as far as its window goes: nothing between it and its window is hidden (a full-window route above
// the layout hides the layout's page in the router's stack).
bool shownInItsWindow(const QWidget *widget)
{
    // Only widgets that were explicitly hidden count. A window that is not shown yet still passes.
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (w->isHidden())
            return false;
    }
    return true;
}

// The router's pages above `opener`'s page are its own pushed pages on top (a push can be popped).
bool openerOnTopOfPush(const AppRouter &router, const QWidget *opener)
{
    const QWidget *top = router.topPage();
    // Both conditions are needed: the top page must be, or hold, the opener, and the router must
    // be able to pop.
    return opener && top && (top == opener || top->isAncestorOf(opener)) && router.canPop();
}

void routeTo(AppRouter &router, const QWidget *opener, const PageRequest &request)
{
    // A non-empty routedLocation replaces both the location and the extra. routedMode overrides
    // the mode even when there is no routedLocation.
    const bool elsewhere = !request.routedLocation.isEmpty();
    const QString &location = elsewhere ? request.routedLocation : request.location;
    const QVariant &extra = elsewhere ? request.routedExtra : request.extra;
    switch (request.routedMode.value_or(request.mode)) {
    case PageRequest::Mode::go:
        router.go(location, extra);
        return;
    case PageRequest::Mode::push:
        router.push(location, extra);
        return;
    case PageRequest::Mode::replace:
        // When the opener is on a pushed top page, that page is popped and the new one is pushed
        // in its place. In any other case replace acts like go and rebuilds the stack.
        if (!openerOnTopOfPush(router, opener)) {
            router.go(location, extra);
            return;
        }
        router.pop();
        router.push(location, extra);
        return;
    }
}

QCoro::Task<void> pushAndAwait(QWidget *page, std::function<void(const QVariant &)> onResult)
{
    const QVariant result = co_await RightPanelController::instance()->pushOnTop(page);
    if (onResult)
        onResult(result);
}

void pushOnPanel(QWidget *page, std::function<void(const QVariant &)> onResult)
{
    // The task is detached, so openPage returns while the page is still open. The result arrives
    // when the page closes.
    startDetached(pushAndAwait(page, std::move(onResult)), QStringLiteral("Page on the right-hand panel"),
        DetachedTaskKind::waitsForUser);
}

// The panel shows only its placeholder or empty page.
bool panelShowsNothing()
{
    const RightPanelStack *panel = RightPanelController::instance()->panelStack();
    const QWidget *top = panel ? panel->topPage() : nullptr;
    // A missing stack, or an empty one, also counts as showing nothing.
    return !top || qobject_cast<const RightPanelPlaceholder *>(top);
}

std::optional<QString> selection(const QString &parameter, const RouteMatch &match)
{
    // An empty parameter name means the route selects nothing. Otherwise the result is the path
    // parameter, which may itself be missing.
    if (parameter.isEmpty())
        return std::nullopt;
    return match.pathParameter(parameter);
}

} // namespace

bool panelOnScreen(const QWidget *context)
{
    const RightPanelStack *panel = RightPanelController::instance()->panelStack();
    // The panel must exist and be shown in its window. A full-window route that hides the layout
    // makes this false.
    if (!panel || !shownInItsWindow(panel))
        return false;
    // With no context, the panel only has to be on screen.
    if (!context)
        return true;
    // The opener sits in the panel, or in the layout that holds it (dialogs and sheets count from their opener).
    const QWidget *layout = panel->parentWidget();
    for (const QWidget *w = context; w; w = detail::lookupParent(w)) {
        if (w == panel || (layout && w == layout))
            return true;
    }
    return false;
}

bool inDesktopLayout(const QWidget *context)
{
    const ShellActions *shell = context ? lookup<ShellActions>(context) : nullptr;
    return shell && shell->isDesktopLayout(context);
}

AppRouter &routerFor(const QWidget *context)
{
    AppRouter *router = context ? lookup<AppRouter>(context) : nullptr;
    return router ? *router : appRouter();
}

void openPage(QWidget *opener, const PageRequest &request)
{
    AppRouter &router = routerFor(opener);
    const std::optional<RouteStep> target
        = panelOnScreen(opener) ? router.target(request.location, request.extra) : std::nullopt;
    if (!target || !target->route->page) {
        routeTo(router, opener, request); // no panel beside the opener, or nothing to build there (the not-found page)
        return;
    }
    const Route &route = *target->route;
    // The page is built without a parent; the panel controller takes it when it replaces or
    // pushes.
    QWidget *page = buildRoutePage(route, target->match, router.signInLocation(), nullptr, RoutePagePlace::panel);
    if (!route.backStep)
        page->setProperty(noWayBackProperty, true);
    const bool fromPanelPage = onPanelPageWithWayBack(opener);
    // Both go and replace count as going.
    const bool going = request.mode != PageRequest::Mode::push;
    // For example, a go to a replace route replaces the panel's content. A replaceFromColumn route
    // replaces it only when the opener is not on a panel page that keeps its way back. A
    // pushOverContent route replaces it whenever the panel shows only its placeholder, whatever
    // the mode.
    const bool replaces = (going && route.onPanel == Route::OnPanel::replace)
        || (going && route.onPanel == Route::OnPanel::replaceFromColumn && !fromPanelPage)
        || (route.onPanel == Route::OnPanel::pushOverContent && panelShowsNothing());
    // A chat named in the request wins over the chat taken from the route's path.
    std::optional<QString> chat
        = request.selectedChat ? request.selectedChat : selection(route.selectsChat, target->match);
    const std::optional<QString> point = selection(route.selectsPoint, target->match);
    RightPanelController *panel = RightPanelController::instance();
    // The chat is marked before the page is placed, on either path.
    if (chat)
        panel->markShownChat(page, *chat);
    if (replaces) {
        panel->replaceWith(page, chat, point);
        return;
    }
    if (going && (chat || point))
        panel->replaceWith(nullptr, chat, point); // selected, on top of the page that opened it
    // The page's result goes to request.onResult when the page closes.
    pushOnPanel(page, request.onResult);
}

void openRoute(QWidget *opener, const PageRequest &request)
{
    // Always goes through the router, even when the panel is on screen.
    routeTo(routerFor(opener), opener, request);
}

bool pushOverPanelPage(QWidget *opener, QWidget *page, std::function<void(const QVariant &)> onResult)
{
    // Returns false for an opener not on the panel, so the caller can show the page another way.
    if (pagePlace(opener) != PagePlace::panel)
        return false;
    // The opener is held weakly. When it is destroyed before the page closes, the result is
    // dropped.
    pushOnPanel(page, [opener = QPointer<QWidget>(opener), onResult = std::move(onResult)](const QVariant &result) {
        if (opener && onResult)
            onResult(result);
    });
    return true;
}

PagePlace pagePlace(const QWidget *widget)
{
    // Dialogs and sheets count from the page that opened them.
    for (const QWidget *w = widget; w; w = detail::lookupParent(w)) {
        // The tests run in this order on each widget: the window flag, then a panel stack, then
        // the root navigator. A stack other than the controller's current one gives none.
        if (w->property(windowPageProperty).toBool())
            return PagePlace::window;
        if (auto *stack = qobject_cast<const RightPanelStack *>(w))
            return stack == RightPanelController::instance()->panelStack() ? PagePlace::panel : PagePlace::none;
        // The answer is route only when the walk reaches the root navigator itself.
        if (const AppRouter *router = lookup<AppRouter>(w); router && w == router->existingRootNavigator())
            return PagePlace::route;
    }
    return PagePlace::none;
}

void markWindowPage(QWidget *page)
{
    page->setProperty(windowPageProperty, true);
}

void closePage(QWidget *widget, const QVariant &result)
{
    if (pagePlace(widget) == PagePlace::panel) {
        RightPanelStack *panel = RightPanelController::instance()->panelStack();
        // closePage refuses for the bottom page and for a page that declines. After that, the
        // whole panel is cleared only when the bottom page holds the widget. A page in the middle
        // that declines stays open.
        if (panel->closePage(widget, result))
            return;
        // The stack keeps its bottom page (and a page that declines to close): closing the bottom one empties it.
        const QWidget *bottom = panel->pages().value(0);
        if (bottom && (bottom == widget || bottom->isAncestorOf(widget)))
            RightPanelController::instance()->clearPanel();
        return;
    }
    AppRouter &router = routerFor(widget);
    // When the router cannot go back, nothing happens.
    if (router.canGoBack())
        router.goBack();
}

bool closeToPageBelow(QWidget *widget)
{
    // The stack's answer is returned as it is. No result is passed with the close.
    if (pagePlace(widget) == PagePlace::panel)
        return RightPanelController::instance()->panelStack()->closePage(widget);
    AppRouter &router = routerFor(widget);
    // Anything not on the panel goes through the router, which pops only when it can.
    if (!router.canPop())
        return false;
    router.pop();
    return true;
}

void leaveToHome(QWidget *widget)
{
    if (pagePlace(widget) == PagePlace::panel) {
        // On the panel, leaving means emptying the panel; the route stays where it is.
        RightPanelController::instance()->clearPanel();
        return;
    }
    AppRouter &router = routerFor(widget);
    router.go(router.homeLocation());
}

void markShownChat(QWidget *widget, const QString &chatId)
{
    if (pagePlace(widget) != PagePlace::panel)
        return; // only the panel's chats are highlighted in the column
    // The mark goes on the stack page that holds the widget, not on the widget itself.
    for (QWidget *page : RightPanelController::instance()->panelStack()->pages()) {
        if (page && (page == widget || page->isAncestorOf(widget))) {
            RightPanelController::instance()->markShownChat(page, chatId);
            return;
        }
    }
}

bool routeHasBackStep(const QWidget *widget)
{
    const AppRouter *router = widget ? lookup<AppRouter>(widget) : nullptr;
    // True whenever the widget's router can go back, wherever the widget is placed.
    return router && router->canGoBack();
}

bool followRouter(QWidget *widget, std::function<void()> changed)
{
    AppRouter *router = widget ? lookup<AppRouter>(widget) : nullptr;
    if (!router)
        return false;
    // The widget is the connection's context, so Qt removes the connection when the widget is
    // destroyed.
    QObject::connect(router, &AppRouter::locationChanged, widget, std::move(changed));
    return true;
}

bool takeBackStep(AppRouter &router)
{
    const QWidget *top = router.topPage();
    // The panel is tried first. When the top route page holds a visible panel deeper than one
    // page, maybePop decides, and the router is left alone even when maybePop returns false.
    if (RightPanelStack *panel = RightPanelController::instance()->panelStack();
        panel && top && panel->isVisible() && top->isAncestorOf(panel) && panel->depth() > 1)
        return panel->maybePop();
    // Otherwise the step goes back through the router, when it can.
    if (!router.canGoBack())
        return false;
    router.goBack();
    return true;
}

} // namespace moxil
