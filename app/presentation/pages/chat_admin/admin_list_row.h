#pragma once

// What the painted rows of the administration lists (members, bans) share: the hover tint and the divider
// below the row, the tinted avatar disc at the leading edge, and the elided text lines between the avatar and
// the trailing control, all mirrored for right-to-left layouts. One painter per paint() call; it saves the
// QPainter on construction and restores it on destruction.

#include <QFont>
#include <QRect>

class QColor;
class QListView;
class QPainter;
class QString;
class QStyleOptionViewItem;
class QWidget;

namespace moxil {

class AdminListRow {
public:
    static constexpr int padding = 16;
    static constexpr int avatarSize = 40;

    // `hoverable` rows take the hover tint.
    AdminListRow(QPainter *painter, const QStyleOptionViewItem &option, const QWidget *view, bool hoverable);
    ~AdminListRow();
    AdminListRow(const AdminListRow &) = delete;
    AdminListRow &operator=(const AdminListRow &) = delete;

    // The row without its divider, in view coordinates.
    const QRect &row() const { return m_row; }
    QPainter *painter() const { return m_painter; }
    // A box given in left-to-right coordinates of the row, mirrored for the view's direction.
    QRect visual(const QRect &ltr) const;
    // The view's font at `pixels` and `weight`.
    QFont font(int pixels, int weight = QFont::Normal) const;

    // The leading avatar's disc in `color` at `alpha`; returns its box.
    QRect avatarDisc(const QColor &color, qreal alpha);
    // The text column ends `trailing` pixels before the row's right edge (left-to-right terms).
    void setTrailing(int trailing) { m_trailing = trailing; }
    // The text lines that follow form a block `height` pixels high, centred in the row.
    void beginLines(int height);
    // One elided line of the block; the next one goes below it.
    void line(const QString &text, const QFont &font, const QColor &color, int height);

private:
    QPainter *m_painter;
    const QWidget *m_view;
    QRect m_row;
    int m_trailing = padding;
    int m_y = 0;
};

// The list set-up both administration lists use: no frame, no selection, smooth scrolling, hover tracking.
void setUpAdminList(QListView *view);

// `font` at `pixels` and `weight`.
QFont sizedFont(QFont font, int pixels, int weight = QFont::Normal);

} // namespace moxil
