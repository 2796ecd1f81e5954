#pragma once

// A disc blurred with a Gaussian, for the shadows and glows of map markers: drawn as a radial gradient that
// follows the blurred edge's profile (half of erfc across the rim), which matches a real blur closely for
// discs wider than the blur and costs one gradient fill instead of an image blur per marker and frame.

#include <QColor>
#include <QPointF>

class QPainter;

namespace moxil {

void paintSoftDisc(QPainter &painter, const QPointF &centre, double radius, const QColor &color, double sigma);

} // namespace moxil
