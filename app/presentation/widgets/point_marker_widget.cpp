/*
 * Reads pin colours from text and paints the pin: a soft shadow, a filled head with a translucent
 * white ring, a tail down to the box's bottom centre, and the emoji over the head. pinMetrics
 * derives every proportion from the width, so the widget and other painters draw the same shapes.
 * The widget stores the parsed colour and repaints only when setPin changes something.
 */
#include "presentation/widgets/point_marker_widget.h"

#include "presentation/widgets/soft_disc.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

namespace moxil {

namespace {

const QColor kFallbackPinColor(0xFF, 0x57, 0x22);
// The head's shadow: black at 25 %, blurred with sigma 3 (a gradient, see soft_disc.h).
constexpr double kShadowSigma = 3.0;
constexpr double kShadowOpacity = 0.25;

// A font whose glyphs are `pixels` logical pixels high on the painter's device (fractions kept).
QFont pixelFont(const QPainter &painter, double pixels)
{
    QFont font = painter.font();
    // Converts pixels to points with the device's logical vertical DPI, using 96 when there is no
    // device or the DPI is not positive. At 96 dpi, 15.4 px becomes 11.55 pt.
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    font.setPointSizeF(pixels * 72.0 / (dpi > 0 ? dpi : 96));
    return font;
}

} // namespace

QColor pinColor(const QString &colorText)
{
    // Anchored, so the whole text must be exactly 6 or 8 hex digits. It is compiled only once.
    static const QRegularExpression hex(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f]{6}([0-9A-Fa-f]{2})?")));
    QString digits = colorText;
    digits.remove(QLatin1Char('#'));
    if (!hex.match(digits).hasMatch())
        return kFallbackPinColor;
    if (digits.size() == 6)
        digits.prepend(QStringLiteral("FF"));
    bool ok = false;
    const uint argb = digits.toUInt(&ok, 16);
    return ok ? QColor::fromRgba(argb) : kFallbackPinColor;
}

PinMetrics pinMetrics(double size)
{
    // At size 40 the box is 40 x 56, the emoji font is 17.6 px and the bottom inset is 14.
    return { QSizeF(size, 1.4 * size), 0.44 * size, 0.35 * size };
}

void paintPointPin(QPainter &painter, const QRectF &box, const QColor &color, const QString &emoji)
{
    const double w = box.width();
    const double h = box.height();
    const double r = w / 2;
    // A box with no area paints nothing.
    if (w <= 0 || h <= 0)
        return;
    // save and restore leave the caller's painter as it was, which matters when map markers share
    // one painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());

    QColor shadow(Qt::black);
    shadow.setAlphaF(float(kShadowOpacity));
    // The shadow is shifted 2 px down under the head.
    paintSoftDisc(painter, QPointF(r, r + 2), r - 1, shadow, kShadowSigma);

    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // A radius of r - 1 keeps the 2-px ring, centred on this circle, inside the box.
    painter.drawEllipse(QPointF(r, r), r - 1, r - 1);

    QColor ring(Qt::white);
    ring.setAlphaF(0.6f);
    painter.setPen(QPen(ring, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(r, r), r - 1, r - 1);

    QPainterPath tail;
    // The tail starts inside the head at 1.65 r. It is painted after the ring, so it covers the
    // ring's lower arc and joins the head.
    tail.moveTo(0.55 * r, 1.65 * r);
    tail.lineTo(r, h);
    tail.lineTo(1.45 * r, 1.65 * r);
    tail.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.fillPath(tail, color);

    if (!emoji.isEmpty()) {
        const PinMetrics metrics = pinMetrics(w);
        painter.setFont(pixelFont(painter, metrics.emojiFontSize));
        painter.setPen(Qt::black);
        // The inset lifts the text rect's centre into the head. At width 40 the rect is 42 high,
        // centred at 21, against the head's centre at 20.
        painter.drawText(QRectF(0, 0, w, h - metrics.emojiBottomInset), Qt::AlignCenter, emoji);
    }
    painter.restore();
}

PointMarkerWidget::PointMarkerWidget(const QString &emoji, const QString &color, double size, QWidget *parent)
    : QWidget(parent)
    , m_emoji(emoji)
    , m_color(pinColor(color))
    , m_size(size)
{
    setObjectName(QStringLiteral("pointMarker"));
    setAttribute(Qt::WA_TranslucentBackground);
    const PinMetrics metrics = pinMetrics(size);
    // The size is fixed to the pin's box. toSize rounds fractional sizes.
    setFixedSize(metrics.box.toSize());
}

void PointMarkerWidget::setPin(const QString &emoji, const QString &color)
{
    const QColor colour = pinColor(color);
    // The parsed colours are compared, so "#FF5722" and "FF5722" count as equal.
    if (colour == m_color && emoji == m_emoji)
        return; // nothing to repaint
    m_emoji = emoji;
    m_color = colour;
    update();
}

QSize PointMarkerWidget::sizeHint() const
{
    return pinMetrics(m_size).box.toSize();
}

void PointMarkerWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const PinMetrics metrics = pinMetrics(m_size);
    // The pin is painted at m_size, not at the widget's current width.
    paintPointPin(painter, QRectF(QPointF(0, 0), metrics.box), m_color, m_emoji);
}

} // namespace moxil
