/*
 * Copies the widget's font, changes only its pixel size and weight, and sets it back.
 */
#include "presentation/widgets/pixel_font.h"

#include <QWidget>

namespace moxil {

void setFontPx(QWidget *widget, int pixelSize, QFont::Weight weight)
{
    QFont font = widget->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    widget->setFont(font);
}

} // namespace moxil
