#pragma once

// The editors' emoji grid (point editor, profile editor, chat appearance): ONE widget that paints every cell
// and hit-tests clicks, so the 1,082 entries of EmojiList cost no child widgets.
//
// Layout for a width W: n = floor((W + 8) / 52) columns (at least 1, at most 999) of 44-px round cells, 8 px
// apart both ways. The first 3 rows (3 x n entries) always show; the rest fold below them (after a gap of 8)
// and open or close over 300 ms with an ease-in-out curve; under them, after a gap of 8, a centred toggle row
// ("Show all" / "Collapse" with an arrow that turns). A click on the toggle row or toggle() turns the
// animation around from where it stands. The height follows heightForWidth, so place the grid in a layout
// (inside a scroll area for the expanded list). Right-to-left layouts fill rows from the right.
//
// The selected cell (same text as selectedEmoji()) is filled with the theme's primary container tone and
// outlined in the primary colour (2 px); an emoji that is not in the list marks no cell. The grid keeps no
// choice of its own: a click emits emojiSelected (also for the selected cell again); the owner sets the new
// selection with setSelectedEmoji. Expanded or collapsed belongs to the grid alone and survives new
// selections. Keyboard: arrows move a focus ring, Enter or Space picks.
//
// objectName "emojiGrid" unless the owner sets another. Tests use cellRect(), cellAt(), toggleRect().

#include <QStringList>
#include <QWidget>

class QVariantAnimation;

namespace moxil {

class EmojiGridWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int cellSize = 44;
    static constexpr int spacing = 8;
    static constexpr int emojiPixelSize = 22;
    static constexpr int alwaysVisibleRows = 3;
    static constexpr int animationMs = 300;

    // The whole EmojiList.
    explicit EmojiGridWidget(QWidget *parent = nullptr);
    // Another list (tests, smaller pickers).
    explicit EmojiGridWidget(QStringList emojis, QWidget *parent = nullptr);
    ~EmojiGridWidget() override;

    const QStringList &emojis() const { return m_emojis; }

    void setSelectedEmoji(const QString &emoji);
    QString selectedEmoji() const { return m_selected; }
    // Index of the marked cell, -1 when the selection is not in the list.
    int selectedIndex() const;

    // Columns for a width: floor((width + 8) / 52) limited to 1..999.
    static int columnsForWidth(int width);
    int columns() const { return columnsForWidth(width()); }
    // Entries in the always-visible rows at the current width.
    int alwaysVisibleCount() const;

    bool isExpanded() const { return m_expanded; }
    // 0 collapsed .. 1 expanded, eased; the share of the folding part that shows.
    qreal heightFactor() const;
    bool isAnimating() const;
    // Flips expanded and runs the animation towards it from where it stands.
    void toggle();
    // Jumps to a state without animation.
    void setExpanded(bool expanded);
    // A short list (the point creation page's 16 emoji) shows every entry in one wrapping block with no
    // toggle row. On by default.
    void setCollapsible(bool collapsible);
    bool isCollapsible() const { return m_collapsible; }

    // Where cell `index` lies at the current width (also for folded cells); empty for an index out of range.
    QRect cellRect(int index) const;
    // The visible cell under `pos`, or -1.
    int cellAt(const QPoint &pos) const;
    QRect toggleRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void emojiSelected(const QString &emoji);
    void expandedChanged(bool expanded);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void init();
    int foldedCount() const;
    int foldNaturalHeight(int width) const; // gap above included
    int visibleFoldHeight(int width) const;
    int topHeight(int width) const;
    int toggleRowHeight() const;
    QRect cellRectFor(int index, int width) const;
    void setHover(int index);
    void setFocusIndex(int index);

    QStringList m_emojis;
    QString m_selected;
    bool m_expanded = false;
    bool m_collapsible = true;
    qreal m_t = 0; // linear animation position, eased for the height
    QVariantAnimation *m_animation = nullptr;
    int m_hover = -1;
    int m_pressed = -1;
    bool m_pressedToggle = false;
    int m_focusIndex = -1;
};

} // namespace moxil
