/*
 * Paints the card as a borderless, antialiased rounded rectangle in the palette's Window colour,
 * with radius 28 on both axes.
 */
#include "presentation/widgets/dialogs/dialog_card.h"

#include <QPainter>

namespace moxil {

void DialogCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawRoundedRect(rect(), 28, 28);
}

} // namespace moxil
