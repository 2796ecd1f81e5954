/*
 * Paints a clickable action card as a QAbstractButton: a rounded, bordered surface, a tint in the
 * action's colour on hover or press, a faint disc holding the icon, and the title above the
 * subtitle. setTexts stores the title as the button text and keeps the subtitle, which also
 * becomes the tooltip, then repaints. Positions are worked out in left-to-right coordinates and
 * mirrored with QStyle::visualRect for right-to-left layouts.
 */
#include "presentation/pages/chat_admin/moderation_action_tile.h"

#include "core/theme/material_icons.h"

#include <QPainter>
#include <QStyle>

namespace moxil {

ModerationActionTile::ModerationActionTile(const QString &icon, const QColor &color, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_color(color)
{
    setCursor(Qt::PointingHandCursor);
    // WA_Hover makes entering and leaving repaint the tile, and underMouse then switches the tint
    // on or off.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ModerationActionTile::setTexts(const QString &title, const QString &subtitle)
{
    setText(title);
    m_subtitle = subtitle;
    setToolTip(subtitle);
    update();
}

QSize ModerationActionTile::sizeHint() const
{
    return { 320, 72 };
}

void ModerationActionTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A half-pixel inset keeps the 1 px border inside the widget and sharp.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor surface = palette().color(QPalette::Base);
    QColor border = palette().color(QPalette::Text);
    border.setAlphaF(0.12);
    painter.setPen(border);
    painter.setBrush(surface);
    painter.drawRoundedRect(card, 12, 12);
    if (underMouse() || isDown()) {
        QColor hover = m_color;
        // A press tints more strongly (0.12) than a hover (0.06).
        hover.setAlphaF(isDown() ? 0.12 : 0.06);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawRoundedRect(card, 12, 12);
    }

    const Qt::LayoutDirection direction = layoutDirection();
    // A 40 px disc, 16 px from the leading edge and centred vertically: at the hinted height of 72
    // it spans y 16 to 56.
    const QRect disc = QStyle::visualRect(direction, rect(), QRect(16, (height() - 40) / 2, 40, 40));
    QColor faint = m_color;
    faint.setAlphaF(0.15);
    painter.setPen(Qt::NoPen);
    painter.setBrush(faint);
    painter.drawEllipse(disc);
    painter.drawPixmap(disc.adjusted(8, 8, -8, -8), materialPixmap(m_icon, m_color, 24, devicePixelRatioF()));

    // Text starts after a 16 px margin, the 40 px disc and a 16 px gap, and keeps 16 px clear at
    // the far end; at width 320 that leaves 232 px, and narrow tiles clamp at 0.
    const int textLeft = 16 + 40 + 16;
    const int textWidth = std::max(0, width() - textLeft - 16);
    const Qt::Alignment align = QStyle::visualAlignment(direction, Qt::AlignLeading | Qt::AlignVCenter);
    QFont title = font();
    title.setPixelSize(16);
    title.setWeight(QFont::DemiBold);
    painter.setFont(title);
    painter.setPen(m_color);
    // At height 72 the title box spans y 15 to 37, just above the centre, and the subtitle box
    // spans y 38 to 56, just below it; both are elided to textWidth.
    painter.drawText(QStyle::visualRect(direction, rect(), QRect(textLeft, height() / 2 - 21, textWidth, 22)), align,
        QFontMetrics(title).elidedText(text(), Qt::ElideRight, textWidth));
    QFont sub = font();
    sub.setPixelSize(13);
    painter.setFont(sub);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QStyle::visualRect(direction, rect(), QRect(textLeft, height() / 2 + 2, textWidth, 18)), align,
        QFontMetrics(sub).elidedText(m_subtitle, Qt::ElideRight, textWidth));
}

} // namespace moxil
