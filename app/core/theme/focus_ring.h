#pragma once

// The theme's focus indicator. The style sheet gives text fields their own (a primary border); buttons of
// every kind, which the style sheet draws flat, and anything else without its own get a ring instead: a thin
// widget laid over the focused control's outline, 2 px in the on-surface colour (it contrasts with the page
// in both themes, filled buttons included), that follows the control as it moves, resizes or hides. It shows
// for focus that came from the keyboard or from code, not for focus a mouse press gave.
//
// Controls that draw their focus themselves say so with markOwnFocus (or are line edits, text edits, item
// views, combo and spin boxes, whose focus the style sheet or the row delegates show).
//
// Painted list rows show the focused row with paintRowFocus: a delegate calls it last, and it draws the
// same ring inside the row when the row is the view's current index while the view has the focus.

#include <QPointer>
#include <QWidget>

class QPainter;
class QStyleOptionViewItem;

namespace moxil {

class FocusRing : public QWidget {
    Q_OBJECT

public:
    // Starts following the application's focus; later calls do nothing.
    static void install();
    // The ring while it exists (tests look at it).
    static FocusRing *current();

    // The control the ring surrounds, or nullptr while it is hidden.
    QWidget *target() const { return isVisible() ? m_target.data() : nullptr; }

    static constexpr int width = 2;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FocusRing(QWidget *parent);
    static void follow(QWidget *now);
    void attach(QWidget *target);
    void detach();
    void place();

    QPointer<QWidget> m_target;
    bool m_cut = false; // no room around the control: the ring lies over its edge
};

// `widget` draws its own focus; the ring leaves it alone.
void markOwnFocus(QWidget *widget);
// True when the ring would surround `widget` once it has the focus.
bool wantsFocusRing(const QWidget *widget);

// For row delegates: the ring inside `option.rect` when the row has the keyboard focus.
void paintRowFocus(QPainter *painter, const QStyleOptionViewItem &option);

// Calls paintRowFocus as it goes out of scope, over whatever the delegate drew, on every way out of paint().
class RowFocusScope {
public:
    RowFocusScope(QPainter *painter, const QStyleOptionViewItem &option)
        : m_painter(painter)
        , m_option(option)
    {
    }
    ~RowFocusScope() { paintRowFocus(m_painter, m_option); }
    RowFocusScope(const RowFocusScope &) = delete;
    RowFocusScope &operator=(const RowFocusScope &) = delete;

private:
    QPainter *m_painter;
    const QStyleOptionViewItem &m_option;
};

} // namespace moxil
