#include "ui/journey/page_placement.h"

#include "presentation/navigation/app_router.h"
#include "presentation/navigation/right_panel_stack.h"
#include "presentation/shell/main_layout.h"

#include <QWidget>

namespace moxil::test {

namespace {

// The page a pushed point page is shown in when its opener is not in the panel: a direct child of the window.
const QString coverName = QStringLiteral("pointPageCover");

} // namespace

const char *placeName(Place place)
{
    switch (place) {
    case Place::tab:
        return "the main layout's tab";
    case Place::panel:
        return "the right-hand panel";
    case Place::route:
        return "a route over the whole window";
    case Place::cover:
        return "a page covering the whole window";
    case Place::nowhere:
        break;
    }
    return "nowhere";
}

Place placeOf(const QWidget *page)
{
    const QWidget *navigator = appRouter().existingRootNavigator();
    for (const QWidget *w = page ? page->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (w->objectName() == coverName && w->parentWidget() == w->window())
            return Place::cover;
        if (qobject_cast<const RightPanelStack *>(w))
            return Place::panel;
        if (qobject_cast<const MainLayout *>(w))
            return Place::tab;
        if (w == navigator)
            return Place::route;
    }
    return Place::nowhere;
}

} // namespace moxil::test
