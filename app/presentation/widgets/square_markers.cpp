/*
 * Paints territory-map markers with a QPainter into a square's box. Both public painters save and
 * restore the painter and enable antialiasing, then compose the private helpers: a shadowed flag
 * or round button, a level badge at the bottom right and an 18 px dot at the top right, with the
 * badge shifted left whenever a dot is drawn. otherSquareLook picks the colour text and icon for
 * other chats' and free squares, and territoryColor turns colour texts into colours with a
 * fallback.
 */
#include "presentation/widgets/square_markers.h"

#include "core/theme/material_icons.h"
#include "core/utils/color_utils.h"
#include "presentation/widgets/chat_flag_avatar.h"

#include <QPaintDevice>
#include <QPainter>

namespace moxil {

namespace {

const QColor kAttackOrange(0xFF, 0x98, 0x00);
const QColor kImmunityBlue(0x21, 0x96, 0xF3);
constexpr double kBadgeShift = 16; // the level badge moves left to leave the corner dot visible

// Copies the painter's current font; the size is rounded and kept at least 1 px.
QFont pixelFont(const QPainter &painter, double pixels, bool bold)
{
    QFont font = painter.font();
    font.setPixelSize(qMax(1, qRound(pixels)));
    font.setBold(bold);
    return font;
}

void paintIcon(QPainter &painter, const QPointF &centre, const QString &name, const QColor &color, int size)
{
    // The device's pixel ratio keeps the pixmap sharp on high-density screens; without a device,
    // 1.0 is used.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap glyph = materialPixmap(name, color, size, ratio);
    if (glyph.isNull())
        return;
    painter.drawPixmap(
        QRectF(centre - QPointF(size / 2.0, size / 2.0), QSizeF(size, size)), glyph, QRectF(glyph.rect()));
}

// A dark ellipse under the lower part of the area. Example: area (0, 0, 44 x 34) moves down 2,
// then its top drops by 18.7 and its sides come in by 2, giving x 2 to 42 and y 20.7 to 38;
// selected markers get twice the alpha.
void paintShadow(QPainter &painter, const QRectF &area, bool selected)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, selected ? 90 : 45));
    painter.drawEllipse(area.translated(0, 2).adjusted(2, area.height() * 0.55, -2, 2));
    painter.restore();
}

// The flag avatar, size high, centred in the box.
QRectF paintFlag(
    QPainter &painter, const QRectF &box, const QString &colorText, const QString &icon, double size, bool selected)
{
    // A box 1.28 times as wide as it is high, about 56.3 x 44 for size 44, centred on the square's
    // box.
    const QRectF area(box.center() - QPointF(0.64 * size, size / 2.0), QSizeF(1.28 * size, size));
    paintShadow(painter, area, selected);
    paintChatFlagAvatar(painter, area, colorText, icon, false);
    return area;
}

void paintLevelBadge(QPainter &painter, const QRectF &box, std::int64_t level, const QColor &color, bool shifted)
{
    const QString text = QStringLiteral("L%1").arg(level);
    painter.save();
    painter.setFont(pixelFont(painter, 9, true));
    // At least 16 px wide, otherwise the text's advance plus 4 px on each side; a corner radius of
    // half the 14 px height makes the ends round.
    const double width = qMax(16.0, painter.fontMetrics().horizontalAdvance(text) + 8.0);
    const double height = 14;
    QRectF badge(box.right() - width, box.bottom() - height, width, height);
    if (shifted)
        badge.translate(-kBadgeShift, 0);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(color);
    painter.drawRoundedRect(badge, height / 2, height / 2);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, text);
    painter.restore();
}

// A white-ringed dot in the box's top corner, filled with `fill`, with its mark drawn by `mark` inside.
template<typename Mark>
void paintCornerDot(QPainter &painter, const QRectF &box, const QColor &fill, Mark mark)
{
    constexpr double size = 18;
    const QRectF dot(box.right() - size, box.top(), size, size);
    painter.save();
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(fill);
    painter.drawEllipse(dot);
    mark(dot);
    painter.restore();
}

void paintAttackDot(QPainter &painter, const QRectF &box)
{
    paintCornerDot(painter, box, kAttackOrange, [&painter](const QRectF &dot) {
        painter.setPen(Qt::white);
        painter.setFont(pixelFont(painter, 10, true));
        painter.drawText(dot, Qt::AlignCenter, QStringLiteral("\u2694"));
    });
}

void paintImmunityDot(QPainter &painter, const QRectF &box)
{
    paintCornerDot(painter, box, kImmunityBlue, [&painter](const QRectF &dot) {
        paintIcon(painter, dot.center(), QStringLiteral("shield"), Qt::white, 12);
    });
}

} // namespace

QColor territoryColor(const QString &colorText)
{
    // Both an invalid colour and an exception from hexToColor give the fallback.
    try {
        const QColor color = hexToColor(colorText);
        return color.isValid() ? color : kTerritoryFallbackColor;
    } catch (const std::exception &) {
        return kTerritoryFallbackColor;
    }
}

OtherSquareLook otherSquareLook(const TerritorySquare &square)
{
    // Attackable or chat-owned squares use the chat's colour text and icon, with a fixed colour
    // text and no icon when those are absent; other squares pick one of two fixed colour texts by
    // immunity.
    if (square.isAttackable || square.chatId)
        return { square.chatColor.value_or(QStringLiteral("#FF3B30")), square.chatIcon.value_or(QString()) };
    return { square.hasActiveImmunity() ? QStringLiteral("#007AFF") : QStringLiteral("#34C759"), QString() };
}

void paintOwnSquareMarker(QPainter &painter, const QRectF &box, const TerritorySquare &square,
    const QString &chatColorText, const QString &chatIcon, const QColor &chatColor, bool selected)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintFlag(painter, box, chatColorText, chatIcon, selected ? 44 : 34, selected);
    // The attack dot wins over the immunity dot, so at most one dot is drawn.
    const bool attackDot = square.isUnderAttack;
    const bool immunityDot = !attackDot && square.hasActiveImmunity();
    paintLevelBadge(painter, box, square.level, chatColor, attackDot || immunityDot);
    if (attackDot)
        paintAttackDot(painter, box);
    else if (immunityDot)
        paintImmunityDot(painter, box);
    painter.restore();
}

void paintOtherSquareMarker(QPainter &painter, const QRectF &box, const TerritorySquare &square, bool selected)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const OtherSquareLook look = otherSquareLook(square);
    const QColor color = territoryColor(look.colorText);
    if (!square.chatId) {
        // A square without a chat gets the round button; its icon is 60% of the button, 18 px
        // normally and 23 px when selected.
        const double size = selected ? 38 : 30;
        const QRectF circle(box.center() - QPointF(size / 2, size / 2), QSizeF(size, size));
        paintShadow(painter, circle, selected);
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(color);
        painter.drawEllipse(circle);
        paintIcon(painter, circle.center(),
            square.hasActiveImmunity() ? QStringLiteral("shield") : QStringLiteral("add"), Qt::white,
            qRound(size * 0.6));
    } else {
        paintFlag(painter, box, look.colorText, look.icon, selected ? 44 : 36, selected);
        // Other squares draw no immunity dot, so only an attack moves the badge.
        paintLevelBadge(painter, box, square.level, color, square.isUnderAttack);
    }
    if (square.isUnderAttack)
        paintAttackDot(painter, box);
    painter.restore();
}

} // namespace moxil
