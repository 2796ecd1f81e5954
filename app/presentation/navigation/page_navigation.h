#pragma once

// The one choice every opener makes: while the desktop layout shows its right-hand panel beside the page that
// opens something, the new page goes into the panel; anywhere else (the narrow layout, or a page covering the
// whole window above the layout, even on a wide window) it goes through the router. Nothing else decides by
// the window's width.

#include "presentation/navigation/app_router.h"

#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace moxil {

// True while the right-hand panel is on screen beside `context`: the panel exists, is not hidden by a page
// above the layout, and `context` sits in that layout (or in the panel, or in a dialog opened from there).
// Without a context: whether the panel is on screen at all.
bool panelOnScreen(const QWidget *context);

// The router that shows `context`, or the application's one router.
AppRouter &routerFor(const QWidget *context);

// Puts `page` (owned) on top of the panel and forgets its result; deleted when there is no panel.
void pushOnPanel(QWidget *page);

// A secondary page: `makePage()` on top of the panel when it is on screen beside `context`, else the router
// pushes `location` with `extra`.
void openSecondaryPage(
    QWidget *context, const std::function<QWidget *()> &makePage, const QString &location, const QVariant &extra = {});

} // namespace moxil
