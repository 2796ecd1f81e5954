#pragma once

// Where the keyboard focus goes when a page takes the window: the page's first useful control, so that the
// keys work at once after sign-in, a route pushed or popped, or a page of the right-hand panel. The router and
// the panel's stack call landFocus after each change of their top page and returnFocus when a page they
// pushed closes; nothing else has to.
//
// The first useful control is the one a page names with setLandingControl (the search field of the chats
// tab, the composer of a conversation); otherwise the first field that takes typing, in Tab order; otherwise
// the first control the Tab key reaches inside the page other than a back step (markNoLanding). A page with
// no control yet (still loading) takes the focus itself, so that Tab goes on into it; when its content comes it
// says so (contentReady; its progress indicator going away or its marked control coming on screen says it too),
// and the focus lands again then (or goes back to the control it is to return to), unless the user has pressed
// a key or clicked meanwhile.

#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

class QAbstractItemView;

namespace moxil {

// `control` is the first useful control of the page that holds it.
void setLandingControl(QWidget *control);
// The focus never lands on `control` (or inside it) by itself: a back arrow, which Escape does already; the
// navigation bars, a way out of the page rather than into it; a button that ends something at once.
void markNoLanding(QWidget *control);

// The control inside `page` that the focus lands on, or nullptr when none is showing.
QWidget *landingControl(const QWidget *page);

// After the current event: gives `page` (when it still shows, and no dialog covers it) the focus on its
// first useful control.
void landFocus(QWidget *page);
// Called by a page, with itself or any widget inside it, when content that may hold its first useful control
// has come (the loaded state drawn, the composer shown): a landing or a return of the focus that waits on the
// page lands again after the current event. Nothing happens when none waits.
void contentReady(QWidget *widget);
// A list whose rows the focus should find again answers this role with a key that names a row whatever its
// place (the chat of a chats list row, not its row number).
constexpr int kRowKeyRole = Qt::UserRole + 0x4b59;

// The control that had the focus when a page was put over the one it sits on: the widget, and the object
// names on the way down to it, which find it again in a page that was built anew meanwhile. For a list, also
// the key of its current row (kRowKeyRole), which finds that row again after the rows moved or were built anew.
struct FocusMemory {
    QPointer<QWidget> widget;
    QStringList path;
    QVariant rowKey;

    bool isEmpty() const { return path.isEmpty(); }
};
// The row of `list` whose key is `rowKey` becomes its current row; false when the list has no such row.
bool makeKeyedRowCurrent(QAbstractItemView *list, const QVariant &rowKey);

// The focused control, when it sits inside `page`; else an empty memory.
FocusMemory rememberFocus(const QWidget *page);

// After the current event: gives the focus back to the remembered control (or to its namesake in `page` when
// the page was built anew), or lands it on `page` when there is no such control showing.
void returnFocus(const FocusMemory &opener, QWidget *page);

// Runs `change`, which replaces what `from` shows by what `to` shows (content built anew for a live theme or
// language switch, where both are one widget; one navigation bar giving way to the other on a resize). When a
// control inside `from` had the focus, it does not get lost with it: its namesake inside `to` (the same object
// names on the way down) takes it, or else the first useful control of `to`, so that the switched page has the
// focus where the same page opened afresh would.
void keepFocusAcross(QWidget *from, QWidget *to, const std::function<void()> &change);
inline void keepFocusAcross(QWidget *area, const std::function<void()> &change)
{
    keepFocusAcross(area, area, change);
}

// True while a modal layer (a dialog or a sheet) is open in the window of `widget`.
bool modalLayerOpen(const QWidget *widget);
// `layer` is a modal layer while it shows: focus landing leaves its window alone.
void markModalLayer(QWidget *layer);

} // namespace moxil
