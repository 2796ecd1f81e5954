/*
 * Paints a Gaussian-blurred disc as one radial gradient fill whose alpha at each stop follows the
 * blurred edge's coverage; a non-positive radius or sigma paints nothing.
 */
#include "presentation/widgets/soft_disc.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace moxil {

void paintSoftDisc(QPainter &painter, const QPointF &centre, double radius, const QColor &color, double sigma)
{
    if (radius <= 0 || sigma <= 0)
        return;
    // The gradient spans radius ± 3 sigma. Example: radius 10, sigma 2 gives inner 4 and outer 16;
    // the 13 stops sit 1 px apart, with coverage 0.5 at r = 10, near full at 4 and near zero at
    // 16.
    const double outer = radius + 3 * sigma;
    const double inner = std::max(0.0, radius - 3 * sigma);
    const auto coverage = [&](double r) { return 0.5 * std::erfc((r - radius) / (sigma * std::sqrt(2.0))); };
    QRadialGradient gradient(centre, outer);
    QColor stop = color;
    stop.setAlphaF(float(color.alphaF() * coverage(0)));
    gradient.setColorAt(0, stop);
    constexpr int steps = 12;
    for (int i = 0; i <= steps; ++i) {
        const double r = inner + (outer - inner) * i / steps;
        if (r <= 0)
            continue;
        stop.setAlphaF(float(color.alphaF() * coverage(r)));
        gradient.setColorAt(r / outer, stop);
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, outer, outer);
    painter.restore();
}

} // namespace moxil
