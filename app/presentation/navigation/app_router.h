#pragma once

// The application's one router. A location (a path with an optional query) maps to the pages it shows, found
// through the route table it is given (the application's is in presentation/shell/route_table.cpp); "go" replaces the page stack with the pages a location matches,
// "push" puts them on top. A navigation may carry an extra value, handed to the target's builder in memory.
// The four tab routes are shown inside the frame the shell builds around them (the main layout); every other
// route covers the window. The router names no page itself: pages, their routes and the frame come from the
// shell, which sits above the pages.
//
// Routes are tried in table order and the first match wins; a nested location shows the page of every
// route on the way, the deepest on top. A redirect replaces the location before anything is built (a go
// stays a go, a push a push). The pages of one go are popped one at a time (back from "/chats/7/info" leads to
// "/chats/7"); the pages of one push are popped together, back to the page below them. A location that
// matches nothing shows the not-found page.
//
// The router provides itself (provide<AppRouter>) on its root navigator, so a widget inside finds the router
// that shows it; the rest of the application uses the global appRouter().

#include "presentation/navigation/route_match.h"
#include "presentation/navigation/route_resolution.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace moxil {

struct Route;

class AppRouter : public QObject {
    Q_OBJECT

public:
    using Parameters = QMap<QString, QString>;

    // Wraps the page of a route shown inside the shell (Route::inShell) shown at `path`; without one such a
    // page is shown alone.
    using ShellFrame = std::function<QWidget *(QWidget *tabPage, const QString &path)>;

    explicit AppRouter(QList<Route> routes, ShellFrame shellFrame = {}, QObject *parent = nullptr);
    ~AppRouter() override;

    void go(const QString &location, const QVariant &extra = {});
    void push(const QString &location, const QVariant &extra = {});
    void goNamed(const QString &name, const Parameters &pathParameters = {}, const Parameters &queryParameters = {},
                 const QVariant &extra = {});
    void pushNamed(const QString &name, const Parameters &pathParameters = {},
                   const Parameters &queryParameters = {}, const QVariant &extra = {});

    // Builds every page of the stack again from what its route received, e.g. after the interface language
    // changed; locations, extras and the stack's depth stay as they are.
    void refresh();

    bool canPop() const;
    void pop();

    // The back step of the page on top: pop when there is a page below; otherwise, for a page that a go left
    // alone (a link's target, a page opened from a tab on the narrow layout) other than a tab and the sign-in
    // screen, go back to the location that go replaced (a go to a tab forgets them), with the focus back on the
    // control that had it there, or to the home location when none is remembered. Escape, Alt+Left,
    // the mouse's back button and the app bar's back arrow all take this step.
    bool canGoBack() const;
    void goBack();

    // The location of the top page.
    QString location() const;

    // The widget that shows the page stack (the root navigator); created at the first call, owned by the
    // caller that places it (the root component). A navigator created without a navigation before shows the
    // initial location.
    QWidget *rootNavigator();
    // The root navigator when it exists, without creating it.
    QWidget *existingRootNavigator() const;

    // The location the first navigator starts at: the home location, or the platform's start location when it
    // is not "/". Takes effect only before the navigator exists.
    void setInitialLocation(const QString &location);

    // The location built from a named route: path parameters percent-encoded into its pattern, then the
    // query. Empty when there is no such route or a path parameter is missing.
    QString namedLocation(const QString &name, const Parameters &pathParameters = {},
                          const Parameters &queryParameters = {}) const;

    // The page stack, bottom to top: each page's widget and what its route received.
    QList<QWidget *> pages() const;
    QList<RouteMatch> matches() const;
    // The route table the router was given.
    const QList<Route> &routes() const;
    QWidget *topPage() const;

    // The table's home route ("/" when none is marked) and sign-in route (empty when none is marked).
    QString homeLocation() const;
    QString signInLocation() const;
    // The deepest route a location leads to after redirects, with what it receives; none when nothing matches.
    std::optional<RouteStep> target(const QString &location, const QVariant &extra = {}) const;

signals:
    void locationChanged(const QString &location);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The one router of the process over the application's route table and frame, created at its first use and
// kept for the life of the process. Defined by the shell (presentation/shell/app_router_instance.cpp).
AppRouter &appRouter();

} // namespace moxil
