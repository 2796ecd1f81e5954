/*
 * Paints the bar area: a light neutral line across the middle, then the bars from chartBars, which
 * bars() caches per widget size. paintEvent searches the cached left-to-right list for the first
 * bar that reaches the dirty rectangle and stops once bars start past its right edge. A partial
 * repaint therefore draws only the bars it covers.
 */
#include "presentation/widgets/reputation/reputation_chart_bars.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace moxil {

ReputationChartBars::ReputationChartBars(QList<ReputationDataPoint> points, double height, QWidget *parent)
    : QWidget(parent)
    , m_points(std::move(points))
{
    setObjectName(QStringLiteral("reputationChartBars"));
    // The height is rounded up and is at least one pixel: 80.4 gives 81.
    setFixedHeight(int(std::max(1.0, std::ceil(height))));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Time runs left to right in every language.
    setLayoutDirection(Qt::LeftToRight);
}

const QList<ChartBar> &ReputationChartBars::bars() const
{
    // The bars are built again only when the size differs from the last build. A default QSize is
    // invalid, so the first call always builds them.
    if (m_barsSize != size()) {
        m_barsSize = size();
        m_bars = chartBars(m_points, width(), height());
    }
    return m_bars;
}

void ReputationChartBars::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
    p.drawLine(QPointF(0, h / 2), QPointF(w, h / 2));
    const QList<ChartBar> &all = bars();
    // The bars run left to right: start at the first one that reaches into the dirty area.
    const QRectF dirty = event->rect();
    // lower_bound relies on the list being ordered by right edge, which the left-to-right output
    // of chartBars provides.
    auto bar = std::lower_bound(
        all.cbegin(), all.cend(), dirty.left(), [](const ChartBar &b, double left) { return b.rect.right() < left; });
    p.setPen(Qt::NoPen);
    // Bars that start up to one pixel past the dirty area's right edge are still drawn.
    for (; bar != all.cend() && bar->rect.left() <= dirty.right() + 1; ++bar) {
        p.setBrush(bar->color);
        p.drawRoundedRect(bar->rect, 1, 1);
    }
}

} // namespace moxil
