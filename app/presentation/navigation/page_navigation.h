#pragma once

// The one way to open a page. An opener says only where to go: the location, its in-memory extra (the typed
// arguments the route's inputs read), and whether it goes there (what is shown is replaced) or pushes it on
// top. openPage alone decides where the page lands: while the desktop layout shows its right-hand panel beside
// the opener, it builds the page of the location's route from the route table (the router's own builder, with
// the route's state holder) and puts it on the panel, on top of the panel's pages, or as the panel's only page
// for a route the table marks so (a chat, a point, the map, a creation form) with the chat or point it shows
// selected; anywhere else (the narrow layout, or a page covering the whole window above the layout, even on a
// wide window) the router that shows the opener goes to or pushes the location. The panel needs no guard of
// its own: it only exists inside the guarded main layout.

#include "presentation/navigation/app_router.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace moxil {

struct PageRequest {
    // replace: the page that holds the opener gives way to the location (its filled form cannot be sent
    // twice): on the panel as go; in the router the opener's pages are popped and the location pushed in their
    // place, or gone to when the opener is not on top.
    enum class Mode { push, go, replace };

    PageRequest(QString location, QVariant extra = {}, Mode mode = Mode::push,
                std::optional<QString> selectedChat = std::nullopt)
        : location(std::move(location))
        , extra(std::move(extra))
        , mode(mode)
        , selectedChat(std::move(selectedChat))
    {
    }

    QString location;
    QVariant extra;
    Mode mode = Mode::push;
    // The chat the panel marks as shown (its numeric id) when the page replaces the panel's pages; by default
    // the route's own parameter.
    std::optional<QString> selectedChat;
    // Called once with the value the page closes with when it opened on the panel (an invalid value when it
    // went without one); a routed page hands nothing back, so it is not called then.
    std::function<void(const QVariant &result)> onResult;
    // Where the router goes instead when the page does not open on the panel, for the one opener whose
    // target differs there (a found point shows on the main map on a narrow window); empty: `location`.
    QString routedLocation;
    QVariant routedExtra;
    // How the router goes there when the page does not open on the panel; by default `mode`. A page that
    // replaces the panel's pages may still go on top of its opener's route, which Back then finds as it was.
    std::optional<Mode> routedMode;
};

// `opener` may be null: then the panel counts when it is on screen at all.
void openPage(QWidget *opener, const PageRequest &request);

// The router that shows `opener` goes to or pushes the request's location whatever the width, never on the
// panel: for the few ways the app sends over the whole window even beside the panel (the account settings from
// the e-mail banner, the wallet from the insufficient-funds dialog or a notification).
void openRoute(QWidget *opener, const PageRequest &request);

// Puts `page`, built by its opener, on the panel above the opener's page when the opener is a page there,
// and hands `onResult` the value it closes with (not when the opener went first); false, with `page` left to
// the caller, when the opener is not on the panel.
bool pushOverPanelPage(QWidget *opener, QWidget *page, std::function<void(const QVariant &result)> onResult);

// Where the page that holds `widget` sits: on the right-hand panel's stack, in the router's page stack, or
// over the whole window (a page pushed by its opener above everything, such as the point editor on a narrow
// window); none when it is in neither.
enum class PagePlace { none, panel, route, window };
PagePlace pagePlace(const QWidget *widget);

// Marks `page` as one that covers the whole window above the layout (pagePlace answers `window` for it).
void markWindowPage(QWidget *page);

// Closes the page that holds `widget`: the panel's page with `result` (the panel's bottom page leaves the panel
// empty, with nothing selected), else one back step of its router.
void closePage(QWidget *widget, const QVariant &result = {});

// Closes the page that holds `widget` back to a page below it: the panel's page beneath, or the router's
// pages pushed beneath (a pop). False, with nothing done, when there is none or the page declines; closePage
// would then empty the panel or take the router's back step to a remembered or the home location.
bool closeToPageBelow(QWidget *widget);

// Leaves for good what the page that holds `widget` shows, with the pages beneath it (a chat the user left):
// the panel empties with nothing selected; a routed page's router goes to its home location.
void leaveToHome(QWidget *widget);

// The page that holds `widget` shows the chat with this numeric id (known once the page has loaded it). The
// chats column highlights the chat of the topmost panel page that shows one, however the page got there.
void markShownChat(QWidget *widget, const QString &chatId);

// The router that shows `context`, or the application's one router.
AppRouter &routerFor(const QWidget *context);

// For a page's own bar off the panel (on the panel, drawPanelBackStep): whether the router that shows `widget`
// has a back step, which closePage takes; false when `widget` is in no router.
bool routeHasBackStep(const QWidget *widget);
// Calls `changed` after each navigation of the router that shows `widget`, while `widget` lives. False (nothing
// connected) when `widget` is in no router.
bool followRouter(QWidget *widget, std::function<void()> changed);

// The back step Escape, Alt+Left and the mouse's back button take in what `router` shows: the panel's top
// page when the panel is shown on the router's top page with a page beneath it (false when that page declines
// to close), else the router's own back step; false when there is none.
bool takeBackStep(AppRouter &router);

} // namespace moxil
