#include "presentation/navigation/page_navigation.h"

#include "core/di/provider.h"
#include "core/utils/background_task.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/right_panel_controller.h"
#include "presentation/navigation/right_panel_stack.h"

#include <QWidget>

namespace moxil {

namespace {

// Shown as far as its window goes: nothing between it and its window is hidden (a full-window route above
// the layout hides the layout's page in the router's stack).
bool shownInItsWindow(const QWidget *widget)
{
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (w->isHidden())
            return false;
    }
    return true;
}

} // namespace

bool panelOnScreen(const QWidget *context)
{
    const RightPanelStack *panel = RightPanelController::instance()->panelStack();
    if (!panel || !shownInItsWindow(panel))
        return false;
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

AppRouter &routerFor(const QWidget *context)
{
    AppRouter *router = context ? lookup<AppRouter>(context) : nullptr;
    return router ? *router : appRouter();
}

void pushOnPanel(QWidget *page)
{
    startDetached(
        [](QWidget *p) -> QCoro::Task<void> { co_await RightPanelController::instance()->pushOnTop(p); }(page),
        QStringLiteral("Page on the right-hand panel"));
}

void openSecondaryPage(
    QWidget *context, const std::function<QWidget *()> &makePage, const QString &location, const QVariant &extra)
{
    if (panelOnScreen(context)) {
        pushOnPanel(makePage());
        return;
    }
    routerFor(context).push(location, extra);
}

} // namespace moxil
