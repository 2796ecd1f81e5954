#pragma once

// Pages size their text in pixels (the design's sizes), not in points that follow the screen's DPI setting.

#include <QFont>

class QWidget;

namespace moxil {

// Sets the widget's font to `pixelSize` pixels at `weight`, keeping its family.
void setFontPx(QWidget *widget, int pixelSize, QFont::Weight weight = QFont::Normal);

} // namespace moxil
