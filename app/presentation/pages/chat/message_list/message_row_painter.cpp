/*
 * Paints one MessageRowLayout with QPainter, reading only its precomputed rects and text layouts,
 * the style, and a per-paint State: highlight strength, spinner turn, send-status mark and whether
 * to draw the map placeholder. Spinner rows, system notices and bubble rows take separate
 * branches. Bubble rows draw the avatar, bubble, sender, quote, body, footer and chips in that
 * order, so text lands above the bubble fill. Icons come from materialPixmap through a cache keyed
 * by name, colour, size and device pixel ratio. Because the layout is already mirrored,
 * row.mirrored flips only the bubble tail, the quote box and the leading alignment.
 */
#include "presentation/pages/chat/message_list/message_row_painter.h"

#include "core/theme/material_icons.h"
#include "presentation/pages/chat/message_list/bubble_path.h"
#include "presentation/pages/chat/message_list/message_row_style.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

namespace moxil {

namespace {

const QColor kChipBlue(0x21, 0x96, 0xF3);
const QColor kChipGrey(0x9E, 0x9E, 0x9E);

QColor withAlpha(QColor color, qreal alpha)
{
    // Multiplies the colour's own alpha, clamped to [0, 1]. Example: a colour at 0.5 alpha with
    // 0.22 gives 0.11.
    color.setAlphaF(std::clamp<qreal>(alpha * color.alphaF(), 0, 1));
    return color;
}

// A box with square left corners and curved right ones (mirrored: the other way round).
QPainterPath quoteBox(const QRectF &r, bool mirrored)
{
    // Corners are quadratic curves of radius 4 on the side away from the quote's bar.
    const qreal radius = 4;
    QPainterPath path;
    if (!mirrored) {
        path.moveTo(r.topLeft());
        path.lineTo(r.right() - radius, r.top());
        path.quadTo(r.topRight(), QPointF(r.right(), r.top() + radius));
        path.lineTo(r.right(), r.bottom() - radius);
        path.quadTo(r.bottomRight(), QPointF(r.right() - radius, r.bottom()));
        path.lineTo(r.bottomLeft());
    } else {
        path.moveTo(r.topRight());
        path.lineTo(r.left() + radius, r.top());
        path.quadTo(r.topLeft(), QPointF(r.left(), r.top() + radius));
        path.lineTo(r.left(), r.bottom() - radius);
        path.quadTo(r.bottomLeft(), QPointF(r.left() + radius, r.bottom()));
        path.lineTo(r.bottomRight());
    }
    path.closeSubpath();
    return path;
}

// Draws a short text in the direction of its own first strong character; alignments are absolute, the row
// is already mirrored.
void drawShortText(QPainter &painter, const QRectF &rect, Qt::Alignment alignment, const QString &text)
{
    painter.setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    painter.drawText(rect, alignment | Qt::AlignAbsolute, text);
}

} // namespace

const QPixmap &MessageRowPainter::icon(const QString &name, const QColor &color, int size, qreal ratio)
{
    // Colours are written in ARGB hex, so alpha changes give separate entries, and a new screen
    // scale adds new entries; this method only inserts.
    const QString key = name + QLatin1Char('/') + color.name(QColor::HexArgb) + QLatin1Char('/') + QString::number(size)
        + QLatin1Char('/') + QString::number(ratio);
    auto it = m_icons.find(key);
    if (it == m_icons.end())
        it = m_icons.insert(key, materialPixmap(name, color, size, ratio));
    return *it;
}

void MessageRowPainter::paint(
    QPainter &painter, const MessageRowLayout &row, const MessageRowStyle &style, const State &state)
{
    const ColorScheme &c = style.colors;
    // Without a paint device the ratio defaults to 1.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    auto drawIcon = [&](const QRectF &rect, const QString &name, const QColor &color, int size) {
        const QPixmap &pixmap = icon(name, color, size, ratio);
        if (pixmap.isNull())
            return;
        // Centres a size × size target on the rect. Example: a 36 px avatar with a 20 px icon
        // leaves 8 px all round.
        const QRectF target(rect.center() - QPointF(size / 2.0, size / 2.0), QSizeF(size, size));
        painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
    };
    // Mirrored rows align short text to the right.
    const Qt::Alignment leading = (row.mirrored ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;

    // The whole row is tinted with primary at up to 22 % alpha, scaled by the highlight strength.
    if (state.highlight > 0)
        painter.fillRect(QRectF(0, 0, row.width, row.height), withAlpha(c.primary, 0.22 * state.highlight));

    if (row.kind == MessageRowLayout::Kind::spinner) {
        const QRectF box(row.width / 2 - 10, 4, 20, 20);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(c.primary, 2.5, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree, and one unit of spinnerTurn moves the start of the
        // 270° arc a full circle.
        painter.drawArc(box.adjusted(2, 2, -2, -2), int(-state.spinnerTurn * 360 * 16), 270 * 16);
        return;
    }

    if (row.kind == MessageRowLayout::Kind::system) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(style.otherBubble);
        painter.drawRoundedRect(row.noticeRect, 12, 12);
        painter.setPen(style.grey);
        if (row.noticeLayout)
            row.noticeLayout->draw(&painter, row.noticePos);
        // The grey placeholder is drawn only when the state asks for it; otherwise nothing is
        // painted in mapRect.
        if (!row.mapRect.isNull() && state.paintMapPlaceholder) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(c.surfaceContainer);
            painter.drawRoundedRect(row.mapRect, 12, 12);
            drawIcon(row.mapRect, QStringLiteral("map"), style.grey, 28);
        }
        if (!row.openPointRect.isNull()) {
            // The half-pixel inset puts the 1 px outline on pixel centres; a radius of half the
            // height rounds the ends fully.
            const QRectF r = row.openPointRect.adjusted(0.5, 0.5, -0.5, -0.5);
            painter.setPen(QPen(c.outline, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
            const bool m = row.mirrored;
            // The icon sits 8 px from the leading edge. The text starts 28 px in, matching the
            // width that buildSystem measured.
            const QRectF iconRect(m ? r.right() - 8 - 16 : r.left() + 8, r.top() + (r.height() - 16) / 2, 16, 16);
            drawIcon(iconRect, QStringLiteral("place"), c.primary, 16);
            const QRectF textRect = m ? QRectF(r.left(), r.top(), r.width() - 28, r.height())
                                      : QRectF(r.left() + 28, r.top(), r.width() - 28, r.height());
            painter.setFont(style.small);
            painter.setPen(c.primary);
            drawShortText(
                painter, textRect, Qt::AlignVCenter | (m ? Qt::AlignRight : Qt::AlignLeft), row.openPointText);
        }
        return;
    }

    painter.setRenderHint(QPainter::Antialiasing);
    if (row.showAvatar) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(row.avatarColor);
        painter.drawEllipse(row.avatarRect);
        if (!row.avatarEmoji.isEmpty()) {
            painter.setFont(style.avatarEmoji);
            painter.setPen(Qt::black);
            drawShortText(painter, row.avatarRect, Qt::AlignCenter, row.avatarEmoji);
        } else {
            drawIcon(row.avatarRect, QStringLiteral("person"), Qt::white, 20);
        }
    }

    // The bubble: the tail points to the avatar's side.
    {
        // The path is built at the origin for the bubble's size. For mirrored rows it is
        // translated to the right edge and scaled by -1, so the tail points to the avatar on the
        // right.
        QPainterPath path = bubblePath(row.bubbleRect.size(), row.tail);
        QTransform transform;
        if (row.mirrored)
            transform.translate(row.bubbleRect.right(), row.bubbleRect.top()).scale(-1, 1);
        else
            transform.translate(row.bubbleRect.left(), row.bubbleRect.top());
        painter.setPen(Qt::NoPen);
        painter.setBrush(row.own ? style.ownBubble : style.otherBubble);
        painter.drawPath(transform.map(path));
    }
    const QColor text = row.own ? c.onPrimaryContainer : c.onSurface;

    if (!row.senderRect.isNull()) {
        painter.setFont(style.label);
        // Tappable senders are drawn in the primary colour.
        painter.setPen(row.senderTappable ? c.primary : text);
        drawShortText(painter, row.senderRect, leading, row.senderText);
    }

    if (!row.quoteRect.isNull()) {
        const QRectF q = row.quoteRect;
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(c.onSurface, 0.06));
        painter.drawPath(quoteBox(q, row.mirrored));
        // The 3 px accent bar goes on the leading side: left normally, right when mirrored.
        painter.fillRect(
            row.mirrored ? QRectF(q.right() - 3, q.top(), 3, q.height()) : QRectF(q.left(), q.top(), 3, q.height()),
            c.primary);
        painter.setFont(style.smallBold);
        painter.setPen(c.primary);
        // 11 = 3 px bar + 8 px gap on the bar's side, 6 px on the other side. The author's box
        // ends where the quoted text begins.
        const QRectF authorRect = q.adjusted(row.mirrored ? 6 : 11, 4, row.mirrored ? -11 : -6, 0);
        drawShortText(painter,
            QRectF(authorRect.left(), authorRect.top(), authorRect.width(), row.quoteTextPos.y() - authorRect.top()),
            leading, row.quoteAuthor);
        if (row.quoteLayout) {
            painter.setPen(text);
            row.quoteLayout->draw(&painter, row.quoteTextPos);
        }
    }

    if (row.bodyLayout) {
        painter.setPen(text);
        row.bodyLayout->draw(&painter, row.bodyPos);
    }

    if (!row.pinRect.isNull())
        drawIcon(row.pinRect, QStringLiteral("push_pin"), style.grey, 12);
    painter.setFont(style.footer);
    painter.setPen(style.grey);
    // timeRect is exactly the text's advance wide, so centring only fixes the vertical placement.
    drawShortText(painter, row.timeRect, Qt::AlignCenter, row.timeText);
    // A failed mark draws a 14 px error icon and a clock mark a 12 px schedule icon. Any other
    // mark leaves the reserved slot empty.
    if (!row.statusRect.isNull()) {
        if (state.mark == SendStatusMark::failed)
            drawIcon(row.statusRect, QStringLiteral("error"), c.error, 14);
        else if (state.mark == SendStatusMark::clock)
            drawIcon(row.statusRect, QStringLiteral("schedule"), style.grey, 12);
    }

    for (const ReactionChipGeometry &chip : row.chips) {
        const QRectF r = chip.rect.adjusted(0.5, 0.5, -0.5, -0.5);
        // Own reactions get a blue outline and a blue fill; others get a grey fill without
        // outline, both at 15 % alpha.
        painter.setPen(chip.mine ? QPen(withAlpha(kChipBlue, 0.5), 1) : QPen(Qt::NoPen));
        painter.setBrush(withAlpha(chip.mine ? kChipBlue : kChipGrey, 0.15));
        painter.drawRoundedRect(r, 12, 12);
        painter.setPen(text);
        painter.setFont(style.chipEmoji);
        if (chip.count > 1) {
            const QFontMetricsF countFm(style.chipCount);
            const QString count = QString::number(chip.count);
            const qreal countWidth = std::ceil(countFm.horizontalAdvance(count));
            // This reverses build's width formula. Example: a 46 px chip with a 7 px count gives a
            // 20 px emoji box starting 8 px in, with the count at 31.
            const QRectF emojiRect(
                chip.rect.left() + 8, chip.rect.top(), chip.rect.width() - 16 - 3 - countWidth, chip.rect.height());
            drawShortText(painter, emojiRect, Qt::AlignCenter, chip.emoji);
            painter.setFont(style.chipCount);
            drawShortText(painter, QRectF(emojiRect.right() + 3, chip.rect.top(), countWidth, chip.rect.height()),
                Qt::AlignCenter, count);
        } else {
            drawShortText(painter, chip.rect, Qt::AlignCenter, chip.emoji);
        }
    }
}

} // namespace moxil
