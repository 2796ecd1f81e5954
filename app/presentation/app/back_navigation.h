#pragma once

// Desktop back keys: Escape, Alt+Left and the mouse's back button take the back step of what the window
// shows. That is the right-hand panel's stack when it shows more than one page inside the router's top page
// (the wide layout), otherwise the router's back step (AppRouter::goBack: a page below, or the default
// location for a page a go left alone). Nothing happens while a modal overlay is open.
//
// The filter watches the application: a key counts only once it reached the window unhandled (a text field,
// an overlay or a list that uses Escape keeps it), while the mouse's back button counts on any widget of the
// window, since item views take every press for themselves.

#include <QObject>
#include <QPointer>

class QWidget;

namespace moxil {

class AppRouter;

class BackNavigation : public QObject {
    Q_OBJECT

public:
    // Handles the back keys of `root`'s window through `router` while both exist; owned by `root`.
    BackNavigation(QWidget *root, AppRouter *router);
    ~BackNavigation() override;

    // Takes the back step; false when there was none (or the page declined to close).
    bool goBack();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_root;
    QPointer<AppRouter> m_router;
};

} // namespace moxil
