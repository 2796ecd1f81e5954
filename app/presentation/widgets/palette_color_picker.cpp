/*
 * Paints a palette as a wrapping grid of round swatches and turns clicks and keys into colorPicked
 * signals. swatchRect places each index by the column count that fits the current width, mirrored
 * right to left when needed. swatchAt hit-tests the circle inside that rect, and heightForWidth
 * uses the same column count so layouts reserve the rows the grid needs. The selection only
 * changes through setSelectedColor and is matched by rgba value. The widget's own state is the
 * index under a mouse press and the keyboard focus index.
 */
#include "presentation/widgets/palette_color_picker.h"

#include "core/theme/app_theme.h"
#include "core/theme/focus_ring.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace moxil {

namespace {

// The values are written as plain 24-bit RGB; OR-ing in the top byte gives each colour full alpha.
QList<QColor> fromRgb(std::initializer_list<QRgb> values)
{
    QList<QColor> colors;
    for (QRgb v : values)
        colors.append(QColor::fromRgb(v | 0xFF000000u));
    return colors;
}

} // namespace

const QList<QColor> &PaletteColorPicker::editorPalette()
{
    // Built once on first call; the returned reference stays valid for the rest of the program.
    static const QList<QColor> palette = fromRgb({ 0xE53935, 0xD81B60, 0xAD1457, 0x8E24AA, 0x6A1B9A, 0x3949AB, 0x1565C0,
        0x1E88E5, 0x039BE5, 0x00ACC1, 0x00838F, 0x00897B, 0x2E7D32, 0x43A047, 0x7CB342, 0xF9A825, 0xEF6C00, 0xE64A19,
        0x6D4C41, 0x546E7A, 0x757575, 0x455A64 });
    return palette;
}

const QList<QColor> &PaletteColorPicker::pointCreationPalette()
{
    static const QList<QColor> palette
        = fromRgb({ 0xFF5722, 0x2196F3, 0x4CAF50, 0xFF9800, 0x9C27B0, 0xE91E63, 0x00BCD4, 0x607D8B });
    return palette;
}

PaletteColorPicker::PaletteColorPicker(QWidget *parent)
    : PaletteColorPicker(editorPalette(), parent)
{
}

PaletteColorPicker::PaletteColorPicker(QList<QColor> palette, QWidget *parent)
    : QWidget(parent)
    , m_palette(std::move(palette))
{
    setObjectName(QStringLiteral("paletteColorPicker"));
    // Height-for-width lets a layout ask heightForWidth, since the number of rows depends on the
    // width the picker gets.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    markOwnFocus(this); // paints its focus itself
}

void PaletteColorPicker::setSelectedColor(const QColor &color)
{
    // An equal colour returns early, so there is no repaint.
    if (color == m_selected)
        return;
    m_selected = color;
    update();
}

int PaletteColorPicker::selectedIndex() const
{
    // An invalid selection marks nothing.
    if (!m_selected.isValid())
        return -1;
    for (int i = 0; i < m_palette.size(); ++i) {
        // Alpha is part of the comparison, so a half-transparent version of a palette colour
        // matches no swatch.
        if (m_palette.at(i).rgba() == m_selected.rgba())
            return i;
    }
    return -1;
}

int PaletteColorPicker::columnsFor(int width) const
{
    // Every column takes a swatch plus spacing except the last, so one spacing is added back.
    // Width 100 gives (100 - 12 + 8) / 44 = 2 columns. The result is at least 1 even when the
    // widget is narrower than a swatch.
    return std::max(1, (width - 2 * margin + spacing) / (swatchSize + spacing));
}

QRect PaletteColorPicker::swatchRect(int index) const
{
    // An out-of-range index gives an empty rect.
    if (index < 0 || index >= m_palette.size())
        return {};
    const int n = columnsFor(width());
    int x = margin + (index % n) * (swatchSize + spacing);
    // Mirroring puts index 0 at the right edge. At width 100, index 1 has x 50 left to right and
    // 100 - 50 - 36 = 14 right to left.
    if (layoutDirection() == Qt::RightToLeft)
        x = width() - x - swatchSize;
    return { x, margin + (index / n) * (swatchSize + spacing), swatchSize, swatchSize };
}

int PaletteColorPicker::swatchAt(const QPoint &pos) const
{
    for (int i = 0; i < m_palette.size(); ++i) {
        const QRectF r = swatchRect(i);
        const QPointF d = QPointF(pos) - r.center();
        // Only the inscribed circle counts, so the rect's corners hit nothing.
        if (d.x() * d.x() + d.y() * d.y() <= (swatchSize / 2.0) * (swatchSize / 2.0))
            return i;
    }
    return -1;
}

int PaletteColorPicker::heightForWidth(int width) const
{
    // An empty palette takes no height and never reaches the rows - 1 below.
    if (m_palette.isEmpty())
        return 0;
    const int n = columnsFor(width);
    // Rounds up. With 22 colours and 8 columns there are 3 rows, so the height is 12 + 108 + 16 =
    // 136.
    const int rows = (int(m_palette.size()) + n - 1) / n;
    return 2 * margin + rows * swatchSize + (rows - 1) * spacing;
}

QSize PaletteColorPicker::sizeHint() const
{
    // Asks for at most 8 columns, or 1 when empty. With 8 the width is 12 + 288 + 56 = 356.
    const int n = std::min<int>(std::max<int>(1, m_palette.size()), 8);
    const int w = 2 * margin + n * swatchSize + (n - 1) * spacing;
    return { w, heightForWidth(w) };
}

QSize PaletteColorPicker::minimumSizeHint() const
{
    // The narrowest width is one column, and its height is one row per colour.
    const int w = 2 * margin + swatchSize;
    return { w, heightForWidth(w) };
}

void PaletteColorPicker::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int selected = selectedIndex();
    for (int i = 0; i < m_palette.size(); ++i) {
        const QRectF r = swatchRect(i);
        const QColor color = m_palette.at(i);
        if (i == selected) {
            // Glow: the colour at 60 % fading out over the blur radius, spread by 1.
            const qreal radius = swatchSize / 2.0 + 1 + 6;
            QRadialGradient glow(r.center(), radius);
            QColor inner = color;
            // Scaling by the colour's own alpha keeps a translucent swatch's glow fainter.
            inner.setAlphaF(0.6 * color.alphaF());
            QColor outer = color;
            outer.setAlpha(0);
            glow.setColorAt(0.0, inner);
            // The stop sits at 19 / 25 = 0.76, so the glow is solid up to 1 px past the swatch
            // edge and then fades to nothing at radius 25.
            glow.setColorAt((swatchSize / 2.0 + 1) / radius, inner);
            glow.setColorAt(1.0, outer);
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(r.center(), radius, radius);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(r);
        if (i == selected) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(scheme.surface, 3));
            // A pen is centred on the path, so the 1.5 inset keeps the whole 3-px ring inside the
            // swatch.
            p.drawEllipse(r.adjusted(1.5, 1.5, -1.5, -1.5));
        }
        // The dashed ring, 3 px outside the swatch, shows only while the widget has focus.
        if (i == m_focusIndex && hasFocus()) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(scheme.outline, 1, Qt::DashLine));
            p.drawEllipse(r.adjusted(-3, -3, 3, 3));
        }
    }
}

void PaletteColorPicker::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Remembers the swatch under the press, or -1 when the press misses every swatch.
        m_pressed = swatchAt(event->position().toPoint());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PaletteColorPicker::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The press is cleared before the test, so a later release without a press picks nothing.
    const int pressed = m_pressed;
    m_pressed = -1;
    // Press and release must land on the same swatch. The signal fires even when that swatch is
    // already marked, and keyboard focus moves to it.
    if (pressed >= 0 && swatchAt(event->position().toPoint()) == pressed) {
        m_focusIndex = pressed;
        emit colorPicked(m_palette.at(pressed));
    }
    event->accept();
}

void PaletteColorPicker::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking is on, so the cursor updates on every hover move, not only while a button is
    // held.
    setCursor(swatchAt(event->position().toPoint()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void PaletteColorPicker::keyPressEvent(QKeyEvent *event)
{
    if (m_palette.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int n = columnsFor(width());
    // Keyboard navigation starts at the focus index, else the marked swatch, else swatch 0.
    const int current = m_focusIndex >= 0 ? m_focusIndex : std::max(0, selectedIndex());
    // Indices run right to left in a mirrored layout, so the step is negated to keep Right moving
    // to the right on screen.
    const int step = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    int next = current;
    switch (event->key()) {
    case Qt::Key_Right:
        // The first arrow press only shows the focus ring where navigation starts and does not
        // move it.
        next = m_focusIndex < 0 ? current : current + step;
        break;
    case Qt::Key_Left:
        next = m_focusIndex < 0 ? current : current - step;
        break;
    case Qt::Key_Down:
        next = m_focusIndex < 0 ? current : current + n;
        break;
    case Qt::Key_Up:
        next = m_focusIndex < 0 ? current : current - n;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Without a focus index these keys pick nothing, but they are still accepted.
        if (m_focusIndex >= 0)
            emit colorPicked(m_palette.at(m_focusIndex));
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Clamped, not wrapped. With 22 colours in 8 columns, Down from 18 gives 26, which lands on
    // 21.
    m_focusIndex = std::clamp<int>(next, 0, m_palette.size() - 1);
    update();
    event->accept();
}

void PaletteColorPicker::changeEvent(QEvent *event)
{
    // Swatch positions depend on the direction, so a direction change needs a repaint.
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace moxil
