/*
 * Keeps a push button's style-sheet frame but places the icon and label itself. contents gives the
 * style's content area, and shownText elides the label to the room left beside the icon. iconRect
 * and labelRect centre the pair as one group, and paintEvent then draws it.
 */
#include "presentation/widgets/icon_label_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace moxil {

IconLabelButton::IconLabelButton(const QString &text, QWidget *parent) : QPushButton(text, parent) { }

QRect IconLabelButton::contents() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
}

QString IconLabelButton::shownText() const
{
    // The label's room is the content width minus the icon and its 4-px gap; it never goes below
    // zero, so a very narrow button elides the label to nothing.
    const int room = contents().width() - (icon().isNull() ? 0 : iconSize().width() + spacing);
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, room));
}

QRect IconLabelButton::iconRect() const
{
    if (icon().isNull())
        return {};
    const QRect area = contents();
    const QString label = shownText();
    const int textWidth = label.isEmpty() ? 0 : fontMetrics().horizontalAdvance(label) + spacing;
    const int group = iconSize().width() + textWidth;
    const int left = area.left() + (area.width() - group) / 2;
    const int top = area.top() + (area.height() - iconSize().height()) / 2;
    // Example: a 100-px area with a 16-px icon and a 40-px label makes a 60-px group starting 20
    // px in; left to right, the icon is at 20 and the label at 40, and right to left, the icon is
    // at 64 and the label at 20.
    const int x = layoutDirection() == Qt::RightToLeft ? left + group - iconSize().width() : left;
    return { QPoint(x, top), iconSize() };
}

QRect IconLabelButton::labelRect() const
{
    const QString label = shownText();
    if (label.isEmpty())
        return {};
    const QRect area = contents();
    const int textWidth = fontMetrics().horizontalAdvance(label);
    const QRect icon = iconRect();
    int left = area.left() + (area.width() - textWidth) / 2;
    if (!icon.isNull())
        left = layoutDirection() == Qt::RightToLeft ? icon.left() - spacing - textWidth : icon.right() + 1 + spacing;
    return { left, area.top(), textWidth, area.height() };
}

void IconLabelButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The frame and background as the style sheet has them, without Qt's own placing of icon and label.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);

    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    // As a picture, as Qt draws a button's icon: painted on the button, a glyph icon would take its direction.
    if (const QRect place = iconRect(); !place.isNull())
        painter.drawPixmap(place, icon().pixmap(iconSize(), devicePixelRatioF(), mode, isChecked() ? QIcon::On : QIcon::Off));
    if (const QRect place = labelRect(); !place.isNull())
        style()->drawItemText(&painter, place, Qt::AlignCenter | Qt::TextSingleLine, palette(), isEnabled(),
            shownText(), QPalette::ButtonText);
}

} // namespace moxil
