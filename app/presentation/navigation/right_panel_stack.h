#pragma once

// The page stack of the right-hand panel on wide windows. Its pages change no router location. Each page is
// wrapped in a route that shows a back step above it unless it is the only page, and that resolves the
// result its opener awaits (an empty value when the page goes without one: popped by a replace, or the
// panel discarded when the window narrows).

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
    QWidget *m_backBar;
    QToolButton *m_backButton;
    std::unique_ptr<QPromise<QVariant>> m_promise;
    bool m_completed = false;
};

// For pages shown in the panel: closes the page that holds `widget` with `result`. Returns false when the
// widget is not in the panel, or its page is the only one, or it declines.
bool closeRightPanelPage(QWidget *widget, const QVariant &result = {});

// Lets the page that holds `widget` refuse to close (unsaved input); `mayClose` is asked before each close.
void setRightPanelPageMayClose(QWidget *widget, std::function<bool()> mayClose);

} // namespace moxil
