/*
 * Keeps the right-hand panel's pages as a list of RightPanelRoute wrappers shown one at a time in
 * a QStackedWidget. Each route holds one page, a back bar, and a promise that is completed once
 * with the value the page closes with. push, replaceAll and closePage change the list, refresh
 * every route's back step, then emit pagesChanged. The stack registers with RightPanelController
 * when built and unregisters when destroyed. The free functions find the route or stack holding a
 * widget by walking up its parents.
 */
#include "presentation/navigation/right_panel_stack.h"

#include "core/theme/material_icons.h"
#include "presentation/navigation/focus_landing.h"
#include "presentation/navigation/page_leaving.h"
#include "presentation/navigation/right_panel_controller.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPromise>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace moxil {

RightPanelStack::RightPanelStack(QWidget *firstPage, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("rightPanelStack"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    if (firstPage)
        push(firstPage);
    // This is set only after the first push, so every later page change lets showRoute move focus.
    m_landsFocus = true; // the first page came with the layout, not as a page change
    RightPanelController::instance()->attachStack(this);
}

RightPanelStack::~RightPanelStack()
{
    RightPanelController::instance()->detachStack(this);
    // Openers waiting on pages of a discarded panel get an empty result.
    const auto routes = m_routes;
    m_routes.clear();
    for (RightPanelRoute *route : routes)
        route->complete({});
}

int RightPanelStack::depth() const
{
    return m_routes.size();
}

QWidget *RightPanelStack::topPage() const
{
    return m_routes.isEmpty() ? nullptr : m_routes.last()->page();
}

QList<QWidget *> RightPanelStack::pages() const
{
    QList<QWidget *> result;
    for (RightPanelRoute *route : m_routes)
        result.append(route->page());
    return result;
}

RightPanelRoute *RightPanelStack::push(QWidget *page)
{
    // addRoute emits nothing itself, so replaceAll can announce its change once, after the old
    // pages are gone.
    RightPanelRoute *route = addRoute(page);
    updateBackSteps();
    emit pagesChanged();
    return route;
}

RightPanelRoute *RightPanelStack::addRoute(QWidget *page)
{
    auto *route = new RightPanelRoute(page, m_stack);
    // A removed route lives on until deleteLater runs, so a back click from it must find it still
    // listed before it closes anything.
    connect(route, &RightPanelRoute::backRequested, this, [this, route] {
        if (m_routes.contains(route))
            closePage(route->page(), {});
    });
    m_routes.append(route);
    m_stack->addWidget(route);
    showRoute(route);
    return route;
}

void RightPanelStack::replaceAll(QWidget *page)
{
    // Example: with routes A, B, C, the new page D is appended and shown first; then A, B and C
    // are removed with an invalid result, leaving only D.
    const auto old = m_routes;
    addRoute(page); // listeners hear of the change once, when the old pages are gone
    // Removed later, not now: the caller may be a widget on one of these pages.
    for (RightPanelRoute *route : old)
        removeRoute(route, {});
    updateBackSteps();
    emit pagesChanged();
}

bool RightPanelStack::maybePop(const QVariant &result)
{
    // A stack of zero or one pages has nothing to pop; the bottom page stays.
    if (m_routes.size() < 2)
        return false;
    return closePage(m_routes.last()->page(), result);
}

bool RightPanelStack::closePage(QWidget *page, const QVariant &result)
{
    RightPanelRoute *route = routeOf(page);
    const qsizetype index = m_routes.indexOf(route);
    if (index <= 0) // not here, or the bottom page: the panel is never left empty
        return false;
    // Every page from the top down to the target must agree before anything is removed. Example:
    // in A, B, C, closing B asks C and then B. If either declines, nothing changes. Otherwise C
    // completes with an invalid value, B with `result`, and A is shown.
    for (qsizetype i = m_routes.size() - 1; i >= index; --i) {
        RightPanelRoute *closing = m_routes.at(i);
        if (closing->mayClose && !closing->mayClose())
            return false;
    }
    while (m_routes.size() > index) {
        RightPanelRoute *closing = m_routes.last();
        removeRoute(closing, closing == route ? result : QVariant());
    }
    // index is at least 1, so at least one route remains.
    showRoute(m_routes.last());
    updateBackSteps();
    emit pagesChanged();
    return true;
}

RightPanelStack *RightPanelStack::of(const QWidget *widget)
{
    // Walks up to the nearest enclosing stack; nullptr when the widget is in none.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *stack = qobject_cast<RightPanelStack *>(const_cast<QWidget *>(w)))
            return stack;
    }
    return nullptr;
}

void RightPanelStack::removeRoute(RightPanelRoute *route, const QVariant &result)
{
    m_routes.removeOne(route);
    // Announced while the route is still in the stacked widget, so the page's dialogs are closed
    // with it.
    announcePageLeaving(route); // its dialogs go with it
    m_stack->removeWidget(route);
    route->hide();
    route->complete(result);
    // Deleted later because the caller may be code running on this page.
    route->deleteLater();
}

void RightPanelStack::showRoute(RightPanelRoute *route)
{
    // The stack may already show `route` (a close lets the page below come up by itself).
    RightPanelRoute *previous = m_shown;
    // Taken before setCurrentWidget hides the page that holds the focus.
    const FocusMemory focus = rememberFocus(previous); // before the page that has it hides
    m_stack->setCurrentWidget(route);
    if (previous == route)
        return;
    m_shown = route;
    // A covered page keeps its focused control for when it is on top again.
    if (previous && !focus.isEmpty() && m_routes.contains(previous))
        previous->coveredFocus = focus;
    if (!m_landsFocus)
        return;
    if (!route->coveredFocus.isEmpty())
        returnFocus(std::exchange(route->coveredFocus, FocusMemory()), route);
    else
        landFocus(route);
}

void RightPanelStack::updateBackSteps()
{
    // Every page but the bottom one has somewhere to go back to.
    for (qsizetype i = 0; i < m_routes.size(); ++i)
        m_routes.at(i)->setBackStepVisible(i > 0);
}

RightPanelRoute *RightPanelStack::routeOf(const QWidget *widget) const
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        for (RightPanelRoute *route : m_routes) {
            // Matches either the route or its page, so any descendant of a page finds its route.
            if (route == w || route->page() == w)
                return route;
        }
    }
    return nullptr;
}

RightPanelRoute::RightPanelRoute(QWidget *page, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_backBar(new QWidget(this))
    , m_backButton(new QToolButton(m_backBar))
    , m_promise(std::make_unique<QPromise<QVariant>>())
{
    setObjectName(QStringLiteral("rightPanelRoute"));
    // Started at construction, so the future stays running until complete() finishes it.
    m_promise->start();

    m_backBar->setObjectName(QStringLiteral("rightPanelBackBar"));
    auto *barLayout = new QHBoxLayout(m_backBar);
    barLayout->setContentsMargins(8, 4, 8, 0);
    m_backButton->setObjectName(QStringLiteral("rightPanelBack"));
    markNoLanding(m_backButton);
    m_backButton->setIcon(backArrowIcon());
    m_backButton->setIconSize(QSize(24, 24));
    m_backButton->setAutoRaise(true);
    m_backButton->setCursor(Qt::PointingHandCursor);
    barLayout->addWidget(m_backButton);
    barLayout->addStretch();
    connect(m_backButton, &QToolButton::clicked, this, &RightPanelRoute::backRequested);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_backBar);
    if (page) {
        page->setParent(this);
        layout->addWidget(page, 1);
        page->show();
    }
    // Hidden until setBackStepVisible shows it for a page that is not at the bottom.
    m_backBar->hide();
}

RightPanelRoute::~RightPanelRoute()
{
    // An awaiting opener always gets a value, even when the route is deleted without closing;
    // complete ignores repeated calls.
    complete({});
}

void RightPanelRoute::setBackStepVisible(bool visible)
{
    m_backStep = visible;
    // When the page supplied its own bar and callback, the built-in bar stays hidden and the
    // callback receives the visibility instead.
    const bool ownBar = m_ownBar && m_showOwnBack;
    m_backBar->setVisible(visible && !ownBar);
    if (ownBar)
        m_showOwnBack(visible);
}

bool RightPanelRoute::hasBackStep() const
{
    return m_backStep;
}

void RightPanelRoute::setBackStepBar(QWidget *bar, std::function<void(bool)> show)
{
    // A null callback also drops the page's own bar, so the built-in bar comes back.
    m_ownBar = show ? bar : nullptr;
    m_showOwnBack = std::move(show);
    setBackStepVisible(m_backStep);
}

QFuture<QVariant> RightPanelRoute::result() const
{
    return m_promise->future();
}

void RightPanelRoute::complete(const QVariant &result)
{
    // Only the first result counts; later calls do nothing.
    if (m_completed)
        return;
    m_completed = true;
    m_promise->addResult(result);
    m_promise->finish();
}

bool closeRightPanelPage(QWidget *widget, const QVariant &result)
{
    RightPanelStack *stack = RightPanelStack::of(widget);
    // False when the widget is in no stack, or when closePage refuses.
    return stack && stack->closePage(widget, result);
}

namespace {

RightPanelRoute *routeHolding(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *route = qobject_cast<RightPanelRoute *>(const_cast<QWidget *>(w)))
            return route;
    }
    return nullptr;
}

} // namespace

bool drawPanelBackStep(QWidget *bar, std::function<void(bool)> show)
{
    RightPanelRoute *route = routeHolding(bar);
    if (!route)
        return false;
    route->setBackStepBar(bar, std::move(show));
    return true;
}

void takePanelBackStep(QWidget *widget)
{
    // Emitted only for a page above the bottom one, through the same handler as the back button.
    if (RightPanelRoute *route = routeHolding(widget); route && route->hasBackStep())
        emit route->backRequested();
}

void setRightPanelPageMayClose(QWidget *widget, std::function<bool()> mayClose)
{
    // Sets the check on the nearest enclosing route; does nothing when there is none.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *route = qobject_cast<RightPanelRoute *>(w)) {
            route->mayClose = std::move(mayClose);
            return;
        }
    }
}

} // namespace moxil
