#pragma once

// The page stack of the right-hand panel on wide windows. Its pages change no router location. Each page is
// wrapped in a route that offers a back step unless it is the only page, and that resolves the result its
// opener awaits (an empty value when the page goes without one: popped by a replace, or the panel discarded
// when the window narrows). A page with a bar of its own shows the back step there, beside its title, as on
// the narrow layout (drawPanelBackStep); the route draws a back row above any other page.

#include "presentation/navigation/focus_landing.h"

#include <QFuture>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

template<typename T>
class QPromise;
class QStackedWidget;
class QToolButton;

namespace moxil {

class RightPanelRoute;

class RightPanelStack : public QWidget {
    Q_OBJECT

public:
    // Starts with `firstPage` (owned). Registers itself with RightPanelController while it exists.
    explicit RightPanelStack(QWidget *firstPage, QWidget *parent = nullptr);
    ~RightPanelStack() override;

    int depth() const;
    // The page on top (the widget given to push/replace), or nullptr when empty.
    QWidget *topPage() const;
    QList<QWidget *> pages() const;

    // Puts `page` on top; the returned route resolves its result.
    RightPanelRoute *push(QWidget *page);
    // Puts `page` on top and removes every page beneath it.
    void replaceAll(QWidget *page);
    // Closes the top page with `result`, unless it is the only page or it declines. True when it closed.
    bool maybePop(const QVariant &result = {});
    // Closes `page` (and every page above it) with `result`, unless it is the only page or it declines.
    bool closePage(QWidget *page, const QVariant &result = {});

    // The stack that shows `widget` (or one of its ancestors) as a page, or nullptr.
    static RightPanelStack *of(const QWidget *widget);

signals:
    void pagesChanged();

private:
    RightPanelRoute *addRoute(QWidget *page);
    void removeRoute(RightPanelRoute *route, const QVariant &result);
    // Brings `route` to the top of the view and the focus into it (focus_landing.h).
    void showRoute(RightPanelRoute *route);
    void updateBackSteps();
    RightPanelRoute *routeOf(const QWidget *widget) const;

    QStackedWidget *m_stack;
    QList<RightPanelRoute *> m_routes; // bottom first
    bool m_landsFocus = false;
    QPointer<RightPanelRoute> m_shown; // the route last brought to the top
};

// One page of the stack with its back step and its pending result.
class RightPanelRoute : public QWidget {
    Q_OBJECT

public:
    RightPanelRoute(QWidget *page, QWidget *parent);
    ~RightPanelRoute() override;

    QWidget *page() const { return m_page; }
    void setBackStepVisible(bool visible);
    bool hasBackStep() const;
    // `bar` (inside the page) shows the back step from now on; `show` hears whether there is one. A null
    // `show` gives the step back to the route's own row.
    void setBackStepBar(QWidget *bar, std::function<void(bool shown)> show);

    // The result the opener awaits; completed once, with an empty value when the route goes without one.
    QFuture<QVariant> result() const;
    void complete(const QVariant &result);

    // A page may refuse to be closed (unsaved input); asked before every close except a replace.
    std::function<bool()> mayClose;

    // The control that had the focus when a page was put over this one; it gets it back.
    FocusMemory coveredFocus;

signals:
    void backRequested();

private:
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_ownBar;
    std::function<void(bool)> m_showOwnBack;
    bool m_backStep = false;
    QWidget *m_backBar;
    QToolButton *m_backButton;
    std::unique_ptr<QPromise<QVariant>> m_promise;
    bool m_completed = false;
};

// For pages shown in the panel: closes the page that holds `widget` with `result`. Returns false when the
// widget is not in the panel, or its page is the only one, or it declines.
bool closeRightPanelPage(QWidget *widget, const QVariant &result = {});

// For a page's own bar on the panel: `bar` shows the panel's back step beside the page's title, and the
// panel draws no back row above that page. `show` is called at once and whenever the step comes or goes. False
// (nothing called) when `bar` is in no page of a panel; a null `show` gives the step back to the panel's row.
bool drawPanelBackStep(QWidget *bar, std::function<void(bool shown)> show);
// Takes the back step of the panel page that holds `widget`, as the panel's own back row does.
void takePanelBackStep(QWidget *widget);

// Lets the page that holds `widget` refuse to close (unsaved input); `mayClose` is asked before each close.
void setRightPanelPageMayClose(QWidget *widget, std::function<bool()> mayClose);

} // namespace moxil
