/*
 * Paints an entire emoji picker as one widget, lays its cells out from the width alone, and maps
 * mouse and key input back to cell indices. heightForWidth, cellRectFor, cellAt, toggleRect and
 * paintEvent all share the same width-based helpers (columns, top-part height, fold height), so
 * drawing and hit-testing agree. A linear animation position, m_t, drives the fold. It is eased
 * only when read through heightFactor, and each animation step asks the layout for a new height.
 * Rendered glyphs go into one process-wide pixmap cache shared by every grid.
 */
#include "presentation/widgets/emoji_grid_widget.h"

#include "core/theme/app_theme.h"
#include "core/theme/emoji_font_loader.h"
#include "core/theme/focus_ring.h"
#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/emoji_list.h"

#include <QEasingCurve>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace moxil {

namespace {

constexpr int kToggleGap = 4;
constexpr int kArrowSize = 18;
constexpr int kTogglePadding = 6; // above and below the toggle text, to make a comfortable target
constexpr int kGlyphBox = 36; // the square an emoji is drawn into, centred in its cell

// Flutter-like ease-in-out: cubic Bezier (0.42, 0) (0.58, 1).
const QEasingCurve &easeInOut()
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return curve;
}

// The loaded colour-emoji family comes first, then a named fallback, then whatever the base font
// lists, so text still draws when the preferred families are absent; the size is set in pixels, so
// glyphs do not follow the widget's point size.
QFont emojiFont(const QFont &base)
{
    QFont font = base;
    QStringList families { QString::fromLatin1(EmojiFontLoader::familyName), QStringLiteral("Noto Color Emoji") };
    families += base.families();
    font.setFamilies(families);
    font.setPixelSize(EmojiGridWidget::emojiPixelSize);
    return font;
}

// Emoji drawn once per text and pixel ratio; every grid shares them (the colour-emoji font is slow to draw).
QPixmap emojiPixmap(const QString &emoji, const QFont &base, qreal dpr)
{
    static QHash<QString, QPixmap> cache;
    // The pixmap is sized by the pixel ratio, so the ratio is part of the key: the same emoji on a
    // 1x and a 2x screen gets two entries.
    const QString key = emoji + QLatin1Char('@') + QString::number(dpr);
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QPixmap pixmap(QSize(kGlyphBox, kGlyphBox) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(emojiFont(base));
        // The pen colour only shows for glyphs that a fallback font draws in monochrome; colour
        // glyphs keep their own colours.
        p.setPen(AppTheme::current().onSurface);
        p.drawText(QRectF(0, 0, kGlyphBox, kGlyphBox), Qt::AlignCenter, emoji);
    }
    // Only cache once the colour font is there, so an early paint does not keep monochrome glyphs.
    if (EmojiFontLoader::isLoaded())
        cache.insert(key, pixmap);
    // Until the colour font has loaded, every paint renders the glyph again rather than reusing
    // it.
    return pixmap;
}

} // namespace

EmojiGridWidget::EmojiGridWidget(QWidget *parent)
    : EmojiGridWidget(EmojiList::all(), parent)
{
}

EmojiGridWidget::EmojiGridWidget(QStringList emojis, QWidget *parent)
    : QWidget(parent)
    , m_emojis(std::move(emojis))
{
    init();
}

EmojiGridWidget::~EmojiGridWidget() = default;

void EmojiGridWidget::init()
{
    setObjectName(QStringLiteral("emojiGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width lets a layout ask heightForWidth, which is how the grid grows as rows wrap
    // and the fold opens.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    markOwnFocus(this); // paints its focus itself
    setAttribute(Qt::WA_Hover);

    m_animation = new QVariantAnimation(this);
    // Linear, so m_t stays proportional to elapsed time, which toggle needs to work out the
    // remaining duration; the ease is applied only in heightFactor.
    m_animation->setEasingCurve(QEasingCurve::Linear);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_t = value.toReal();
        // Each frame changes what heightForWidth returns, so the layout is told to query it again
        // before the newly uncovered rows repaint.
        updateGeometry();
        update();
    });
}

void EmojiGridWidget::setSelectedEmoji(const QString &emoji)
{
    if (emoji == m_selected)
        return;
    m_selected = emoji;
    update();
}

int EmojiGridWidget::selectedIndex() const
{
    // Looked up by text on each call, so a list holding the same text twice marks only the first
    // matching cell.
    return m_selected.isEmpty() ? -1 : m_emojis.indexOf(m_selected);
}

int EmojiGridWidget::columnsForWidth(int width)
{
    // Floor division also for negative widths.
    const int n = static_cast<int>(std::floor((width + spacing) / double(cellSize + spacing)));
    return std::clamp(n, 1, 999);
}

int EmojiGridWidget::alwaysVisibleCount() const
{
    if (!m_collapsible)
        return int(m_emojis.size());
    return std::min<int>(m_emojis.size(), alwaysVisibleRows * columns());
}

void EmojiGridWidget::setCollapsible(bool collapsible)
{
    if (collapsible == m_collapsible)
        return;
    m_collapsible = collapsible;
    updateGeometry();
    update();
}

int EmojiGridWidget::foldedCount() const
{
    return std::max<int>(0, m_emojis.size() - alwaysVisibleCount());
}

qreal EmojiGridWidget::heightFactor() const
{
    return easeInOut().valueForProgress(m_t);
}

bool EmojiGridWidget::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void EmojiGridWidget::toggle()
{
    if (!m_collapsible)
        return;
    // The state flips and expandedChanged is emitted at once, when the animation starts rather
    // than when it ends.
    m_expanded = !m_expanded;
    const qreal target = m_expanded ? 1.0 : 0.0;
    m_animation->stop();
    m_animation->setStartValue(m_t);
    m_animation->setEndValue(target);
    // The remaining distance at the full speed: a turn-around takes as long as the way back.
    m_animation->setDuration(std::max(1, static_cast<int>(std::lround(animationMs * std::abs(target - m_t)))));
    m_animation->start();
    update();
    emit expandedChanged(m_expanded);
}

void EmojiGridWidget::setExpanded(bool expanded)
{
    // Stopping first keeps a running animation from overwriting m_t on its next frame.
    m_animation->stop();
    const bool changed = expanded != m_expanded;
    m_expanded = expanded;
    m_t = expanded ? 1.0 : 0.0;
    updateGeometry();
    update();
    // Unlike toggle, this emits only on a real change, but it always resets the animation
    // position.
    if (changed)
        emit expandedChanged(m_expanded);
}

static int rowsHeight(int count, int columns)
{
    if (count <= 0)
        return 0;
    // Rounds up: 7 entries in 3 columns take 3 rows, giving 3 x 44 + 2 x 8 = 148 px, with gaps
    // only between rows.
    const int rows = (count + columns - 1) / columns;
    return rows * EmojiGridWidget::cellSize + (rows - 1) * EmojiGridWidget::spacing;
}

int EmojiGridWidget::topHeight(int width) const
{
    const int n = columnsForWidth(width);
    if (!m_collapsible)
        return rowsHeight(int(m_emojis.size()), n);
    return rowsHeight(std::min<int>(m_emojis.size(), alwaysVisibleRows * n), n);
}

int EmojiGridWidget::foldNaturalHeight(int width) const
{
    if (!m_collapsible)
        return 0;
    const int n = columnsForWidth(width);
    // Entries past the top rows: 30 entries at 7 columns leave 9, which take 2 rows, so the result
    // is 8 + 96 = 104 px including the gap above.
    const int rest = std::max<int>(0, m_emojis.size() - alwaysVisibleRows * n);
    return rest > 0 ? spacing + rowsHeight(rest, n) : 0;
}

int EmojiGridWidget::visibleFoldHeight(int width) const
{
    // Scaled by the eased factor: halfway through, a 104-px fold shows 52 px; collapsed, it shows
    // 0, and the toggle row sits right under the top rows.
    return static_cast<int>(std::lround(foldNaturalHeight(width) * heightFactor()));
}

int EmojiGridWidget::toggleRowHeight() const
{
    if (!m_collapsible)
        return 0;
    QFont f = font();
    f.setPixelSize(13);
    // Uses the same 13-px size that paintEvent draws the label in, so a font change moves the
    // row's height and its text together.
    return std::max(QFontMetrics(f).height(), kArrowSize) + 2 * kTogglePadding;
}

int EmojiGridWidget::heightForWidth(int width) const
{
    return topHeight(width) + visibleFoldHeight(width) + (m_collapsible ? spacing + toggleRowHeight() : 0);
}

QSize EmojiGridWidget::sizeHint() const
{
    // 356 px is exactly seven cells and six gaps, which columnsForWidth maps back to 7 columns.
    const int w = 7 * cellSize + 6 * spacing;
    return { w, heightForWidth(w) };
}

QSize EmojiGridWidget::minimumSizeHint() const
{
    return { cellSize, heightForWidth(cellSize) };
}

QRect EmojiGridWidget::cellRectFor(int index, int width) const
{
    if (index < 0 || index >= m_emojis.size())
        return {};
    const int n = columnsForWidth(width);
    const int top = m_collapsible ? alwaysVisibleRows * n : int(m_emojis.size());
    int row = index / n;
    // The fold starts at a multiple of n, so index % n is also the right column for folded cells.
    const int column = index % n;
    int y = row * (cellSize + spacing);
    if (index >= top) {
        // The folding part starts after the last full row of the top part and a gap.
        row = (index - top) / n;
        // Folded rows are placed from the top part's real height: at 7 columns, index 23 lands at
        // y = 148 + 8 = 156 and x = 2 x 52 = 104.
        y = topHeight(width) + spacing + row * (cellSize + spacing);
    }
    int x = column * (cellSize + spacing);
    if (layoutDirection() == Qt::RightToLeft)
        x = width - x - cellSize;
    return { x, y, cellSize, cellSize };
}

QRect EmojiGridWidget::cellRect(int index) const
{
    return cellRectFor(index, width());
}

int EmojiGridWidget::cellAt(const QPoint &pos) const
{
    const int w = width();
    const int n = columnsForWidth(w);
    const int top = topHeight(w);
    const int foldTop = top + spacing;
    // Fold rows that the animation has not yet uncovered lie past this bound and cannot be hit.
    const int visibleBottom = top + visibleFoldHeight(w);
    if (pos.y() < 0 || pos.y() >= visibleBottom)
        return -1;
    int x = pos.x();
    if (layoutDirection() == Qt::RightToLeft)
        x = w - 1 - x;
    const int column = x / (cellSize + spacing);
    // Rejects points left of the grid, past the last column, and in the 8-px gaps between columns.
    if (x < 0 || column >= n || x % (cellSize + spacing) >= cellSize)
        return -1;
    int index = -1;
    if (pos.y() < top) {
        const int row = pos.y() / (cellSize + spacing);
        if (pos.y() % (cellSize + spacing) >= cellSize)
            return -1;
        index = row * n + column;
    } else if (pos.y() >= foldTop) {
        const int dy = pos.y() - foldTop;
        if (dy % (cellSize + spacing) >= cellSize)
            return -1;
        index = alwaysVisibleRows * n + (dy / (cellSize + spacing)) * n + column;
    }
    // Here -1 also covers points in the gap between the top rows and the fold, and empty places in
    // a partial last row.
    if (index < 0 || index >= m_emojis.size())
        return -1;
    // Round cells: the corners of the square are not part of it.
    const QPointF d = QPointF(pos) - QRectF(cellRect(index)).center();
    // The radius is 22, so a point 20 px right and 15 px down from the centre, 25 px away, misses.
    if (d.x() * d.x() + d.y() * d.y() > (cellSize / 2.0) * (cellSize / 2.0))
        return -1;
    return index;
}

QRect EmojiGridWidget::toggleRect() const
{
    if (!m_collapsible)
        return {};
    // Placed after the fold's visible height, so the toggle row slides down as the fold opens.
    const int y = topHeight(width()) + visibleFoldHeight(width()) + spacing;
    return { 0, y, width(), toggleRowHeight() };
}

void EmojiGridWidget::paintEvent(QPaintEvent *event)
{
    const ColorScheme &scheme = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = width();
    const int visibleBottom = topHeight(w) + visibleFoldHeight(w);
    // Cells below the visible fold are clipped away, and the exposed rect is narrowed to the same
    // area for the per-cell intersection test.
    const QRect clip = event->rect().intersected(QRect(0, 0, w, visibleBottom));
    const qreal dpr = devicePixelRatioF();
    const int selected = selectedIndex();

    p.save();
    p.setClipRect(QRect(0, 0, w, visibleBottom));
    // Only the rows inside the exposed area are painted.
    for (int i = 0; i < m_emojis.size(); ++i) {
        const QRect cell = cellRectFor(i, w);
        if (cell.top() > clip.bottom()) {
            if (i < alwaysVisibleCount())
                continue; // the fold starts lower; keep going to its first row
            break;
        }
        if (!cell.intersects(clip))
            continue;
        const QRectF circle = QRectF(cell).adjusted(1, 1, -1, -1);
        if (i == selected) {
            p.setBrush(scheme.primaryContainer);
            p.setPen(QPen(scheme.primary, 2));
        } else {
            QColor fill = scheme.surfaceContainerHighest;
            // Hover shifts the tone toward contrast: lighter in a dark scheme, darker in a light
            // one.
            if (i == m_hover)
                fill = scheme.dark ? fill.lighter(125) : fill.darker(108);
            p.setBrush(fill);
            p.setPen(Qt::NoPen);
        }
        p.drawEllipse(circle);
        if (i == m_focusIndex && hasFocus()) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(scheme.outline, 1, Qt::DashLine));
            // The dashed ring reaches 2 px outside the cell, which is why setFocusIndex repaints
            // with a 3-px margin.
            p.drawEllipse(QRectF(cell).adjusted(-2, -2, 2, 2));
        }
        const QPixmap glyph = emojiPixmap(m_emojis.at(i), font(), dpr);
        // QRect::center rounds down to 21 px into a 44-px cell; minus 18, plus 1, puts the 36-px
        // glyph box 4 px in on every side.
        const QPoint at = cell.center() - QPoint(kGlyphBox / 2, kGlyphBox / 2) + QPoint(1, 1);
        p.drawPixmap(at, glyph);
    }
    p.restore();
    if (!m_collapsible)
        return;

    // The toggle row.
    const auto l10n = AppLocalizations::maybeOf();
    const QString label = l10n ? (m_expanded ? l10n->collapse() : l10n->showAll()) : QString();
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::Medium);
    const QFontMetrics fm(f);
    const QRect row = toggleRect();
    const int textWidth = fm.horizontalAdvance(label);
    const int total = textWidth + kToggleGap + kArrowSize;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Text, gap and arrow are centred as one group; right to left, the arrow is placed at the
    // group's left end, after the text in reading order.
    const int startX = (w - total) / 2;
    const QRect textRect(rtl ? startX + kArrowSize + kToggleGap : startX, row.top(), textWidth, row.height());
    const QRect arrowRect(
        rtl ? startX : startX + textWidth + kToggleGap, row.center().y() - kArrowSize / 2 + 1, kArrowSize, kArrowSize);
    p.setFont(f);
    p.setPen(scheme.primary);
    p.drawText(textRect, Qt::AlignCenter, label);
    const QPixmap arrow = materialPixmap(QStringLiteral("expand_more"), scheme.primary, kArrowSize, dpr);
    p.save();
    p.translate(QRectF(arrowRect).center());
    // The rotation follows the eased factor, so the arrow turns half a circle in step with the
    // fold.
    p.rotate(180.0 * heightFactor());
    p.drawPixmap(QPointF(-kArrowSize / 2.0, -kArrowSize / 2.0), arrow);
    p.restore();
}

void EmojiGridWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    m_pressed = cellAt(pos);
    // A toggle press counts only when no cell was hit, because the cell check runs first.
    m_pressedToggle = m_pressed < 0 && toggleRect().contains(pos);
    event->accept();
}

void EmojiGridWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const int pressed = m_pressed;
    const bool pressedToggle = m_pressedToggle;
    m_pressed = -1;
    m_pressedToggle = false;
    // A click counts only when press and release land on the same cell, or both on the toggle row;
    // moving off before release cancels it.
    if (pressed >= 0 && cellAt(pos) == pressed) {
        m_focusIndex = pressed;
        emit emojiSelected(m_emojis.at(pressed));
    } else if (pressedToggle && toggleRect().contains(pos)) {
        toggle();
    }
    event->accept();
}

void EmojiGridWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int index = cellAt(pos);
    setHover(index);
    setCursor(index >= 0 || toggleRect().contains(pos) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void EmojiGridWidget::leaveEvent(QEvent *event)
{
    setHover(-1);
    QWidget::leaveEvent(event);
}

void EmojiGridWidget::setHover(int index)
{
    if (index == m_hover)
        return;
    const QRect old = cellRect(m_hover);
    m_hover = index;
    update(old.adjusted(-2, -2, 2, 2));
    update(cellRect(index).adjusted(-2, -2, 2, 2));
}

void EmojiGridWidget::setFocusIndex(int index)
{
    // While collapsed, focus cannot enter folded cells, and moves clamp rather than stop: with 21
    // visible entries and 7 columns, Down from 18 goes to 20.
    const int visible = m_expanded ? m_emojis.size() : alwaysVisibleCount();
    if (visible <= 0)
        return;
    index = std::clamp(index, 0, visible - 1);
    const QRect old = cellRect(m_focusIndex);
    m_focusIndex = index;
    update(old.adjusted(-3, -3, 3, 3));
    update(cellRect(index).adjusted(-3, -3, 3, 3));
}

void EmojiGridWidget::keyPressEvent(QKeyEvent *event)
{
    const int n = columns();
    // With no focus ring yet, navigation starts at the selected cell, or at cell 0 when nothing
    // listed is selected, and the first arrow press only shows the ring there.
    const int current = m_focusIndex >= 0 ? m_focusIndex : std::max(0, selectedIndex());
    // Right to left, the Right key moves to the previous index, which is drawn further right.
    const int step = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    switch (event->key()) {
    case Qt::Key_Right:
        setFocusIndex(m_focusIndex < 0 ? current : current + step);
        break;
    case Qt::Key_Left:
        setFocusIndex(m_focusIndex < 0 ? current : current - step);
        break;
    case Qt::Key_Down:
        setFocusIndex(m_focusIndex < 0 ? current : current + n);
        break;
    case Qt::Key_Up:
        setFocusIndex(m_focusIndex < 0 ? current : current - n);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_focusIndex >= 0 && m_focusIndex < m_emojis.size())
            emit emojiSelected(m_emojis.at(m_focusIndex));
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void EmojiGridWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange
        || event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace moxil
