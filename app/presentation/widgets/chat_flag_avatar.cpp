/*
 * Draws a chat's avatar with QPainter. paintChatFlagAvatar reads the colour text, falling back to
 * a fixed colour. It draws a group chat as a waving flag with a pole, carrying an emoji or chat
 * glyph. It draws a direct chat as a filled circle holding its emoji or person glyph, with a lock
 * badge at the lower right. The helpers size text in pixels and centre glyph pixmaps.
 * ChatFlagAvatar keeps the colour, icon, size and kind, and paints through the same function in a
 * box 1.28 times as wide as it is high.
 */
#include "presentation/widgets/chat_flag_avatar.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/utils/color_utils.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

namespace moxil {

namespace {

// Chats whose colour cannot be read take the default chat colour.
const QColor kFallbackChatColor(0x00, 0x7A, 0xFF);

QFont pixelFont(const QPainter &painter, double pixels)
{
    QFont font = painter.font();
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    // Converts pixels to points at the device's logical DPI: 24 px at 96 dpi is 24 * 72 / 96 = 18
    // pt. A painter with no device, or a DPI that is not positive, uses 96.
    font.setPointSizeF(pixels * 72.0 / (dpi > 0 ? dpi : 96));
    return font;
}

qreal deviceRatio(const QPainter &painter)
{
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

void paintGlyph(QPainter &painter, const QRectF &area, const QString &name, const QColor &color, double size)
{
    // The size is rounded and kept at least 1, so a tiny avatar still requests a valid pixmap
    // size.
    const int pixels = qMax(1, qRound(size));
    const QPixmap glyph = materialPixmap(name, color, pixels, deviceRatio(painter));
    if (glyph.isNull())
        return;
    // The target is a square of the logical size, centred on the area. The pixmap, made at the
    // device ratio, is scaled into it from its full source rect.
    const QRectF target(area.center() - QPointF(pixels / 2.0, pixels / 2.0), QSizeF(pixels, pixels));
    painter.drawPixmap(target, glyph, QRectF(glyph.rect()));
}

void paintEmoji(QPainter &painter, const QRectF &area, const QString &emoji, double size)
{
    // The font is 48 % of the avatar height: at size 40 that is a 19.2 px font.
    painter.setFont(pixelFont(painter, 0.48 * size));
    painter.setPen(Qt::black);
    painter.drawText(area, Qt::AlignCenter, emoji);
}

// The waving cloth and the darker pole.
void paintFlag(QPainter &painter, const QRectF &box, const QColor &color)
{
    const double w = box.width();
    const double h = box.height();
    // a is the pole width, b the depth of the wave and c half the cloth length. For a 51.2 x 40
    // box, a = 3.84, b = 5.2 and c = 23.68.
    const double a = 0.075 * w;
    const double b = 0.13 * h;
    const double c = (w - a) / 2;
    painter.save();
    painter.translate(box.topLeft());
    QPainterPath cloth;
    cloth.moveTo(a, b);
    // Each long edge is two quadratic curves with control points on opposite sides, giving one
    // wave along its length. The bottom edge runs back from the right, so the cloth is b to h - b
    // high at both ends.
    cloth.quadTo(a + 0.5 * c, 0, a + c, b);
    cloth.quadTo(a + 1.5 * c, 2 * b, w, b);
    cloth.lineTo(w, h - b);
    cloth.quadTo(w - 0.5 * c, h, w - c, h - b);
    cloth.quadTo(w - 1.5 * c, h - 2 * b, a, h - b);
    cloth.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.fillPath(cloth, color);

    // The pole is the cloth colour at 70 % in each channel, with the same alpha.
    const QColor pole
        = QColor::fromRgbF(color.redF() * 0.7f, color.greenF() * 0.7f, color.blueF() * 0.7f, color.alphaF());
    painter.setBrush(pole);
    // The pole fills x = 0 to a over the full height, beside the cloth's left end at x = a.
    painter.drawRoundedRect(QRectF(0, 0, a, h), 2, 2);
    painter.restore();
}

} // namespace

QColor chatColorOr(const QString &colorText, const QColor &fallback)
{
    try {
        // hexToColor reports unreadable text by throwing, and any std::exception yields the
        // fallback.
        return hexToColor(colorText);
    } catch (const std::exception &) {
        return fallback;
    }
}

void paintChatFlagAvatar(QPainter &painter, const QRectF &box, const QString &color, const QString &icon, bool isDirect)
{
    const double size = box.height();
    // A height of zero or less draws nothing.
    if (size <= 0)
        return;
    const QColor colour = chatColorOr(color, kFallbackChatColor);
    // save and restore keep the render hints, pen, brush and emoji font set below from staying on
    // the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!isDirect) {
        paintFlag(painter, box, colour);
        // The content area starts 10 % in, past the pole, so the emoji or glyph centres on the
        // cloth rather than on the whole box.
        const QRectF content = box.adjusted(0.1 * box.width(), 0, 0, 0);
        if (isEmoji(icon))
            paintEmoji(painter, content, icon, size);
        else
            paintGlyph(painter, content, QStringLiteral("chat"), Qt::white, 0.45 * size);
    } else {
        // The circle is size x size, moved 0.14 x size to the right: at size 40 it spans 5.6 to
        // 45.6 in a 51.2-wide box, which leaves the badge room to overlap its lower right.
        const QRectF circle(box.left() + 0.14 * size, box.top(), size, size);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(circle);
        if (isEmoji(icon))
            paintEmoji(painter, circle, icon, size);
        else
            paintGlyph(painter, circle, QStringLiteral("person"), Qt::white, 0.55 * size);

        // The badge is 42 % of the height and sits in the box's bottom-right corner. Its
        // surface-coloured fill and chat-coloured outline set it apart from the circle beneath.
        const double badge = 0.42 * size;
        const QRectF badgeBox(box.right() - badge, box.bottom() - badge, badge, badge);
        painter.setPen(QPen(colour, 1.5));
        painter.setBrush(AppTheme::current().surface);
        painter.drawEllipse(badgeBox);
        paintGlyph(painter, badgeBox, QStringLiteral("lock"), colour, 0.24 * size);
    }
    painter.restore();
}

ChatFlagAvatar::ChatFlagAvatar(const QString &color, const QString &icon, double size, bool isDirect, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_icon(icon)
    , m_size(size)
    , m_isDirect(isDirect)
{
    setObjectName(QStringLiteral("chatFlagAvatar"));
    setAttribute(Qt::WA_TranslucentBackground);
    // The fixed size comes from the size given here; setAvatar never changes it.
    setFixedSize(sizeHint());
}

void ChatFlagAvatar::setAvatar(const QString &color, const QString &icon, bool isDirect)
{
    // Unchanged values skip the repaint.
    if (color == m_color && icon == m_icon && isDirect == m_isDirect)
        return;
    m_color = color;
    m_icon = icon;
    m_isDirect = isDirect;
    update();
}

QSize ChatFlagAvatar::sizeHint() const
{
    // For example, size 40 gives 51 x 40, since 51.2 is rounded.
    return QSizeF(1.28 * m_size, m_size).toSize();
}

void ChatFlagAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // It paints at the exact width 1.28 x size rather than the widget's rounded width, so the
    // proportions stay exact.
    paintChatFlagAvatar(painter, QRectF(0, 0, 1.28 * m_size, m_size), m_color, m_icon, m_isDirect);
}

} // namespace moxil
