#include "presentation/widgets/reputation/reputation_chart_labels.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace moxil {

namespace {
constexpr double kGap = 6; // the least space between two names

QFont labelFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(10);
    return font;
}
} // namespace

QList<PlacedLabel> placeLabels(const QStringList &names, const QFont &font, double width, double gap)
{
    const QFontMetricsF metrics(font);
    const int n = int(names.size());
    QList<double> widths;
    widths.reserve(n);
    double total = 0;
    for (const QString &name : names) {
        widths.append(std::ceil(metrics.horizontalAdvance(name)));
        total += widths.constLast();
    }
    const double height = std::ceil(metrics.height());
    QList<PlacedLabel> placed;
    if (n == 0)
        return placed;
    if (n == 1 || total + gap * (n - 1) <= width) {
        // All of them: the first at the left edge, the last at the right, equal space between.
        const double space = n == 1 ? 0 : (width - total) / (n - 1);
        double left = 0;
        for (int i = 0; i < n; ++i) {
            // The last one exactly at the edge, whatever the rounding of the sum.
            const double at = n > 1 && i == n - 1 ? width - widths.at(i) : left;
            placed.append({ names.at(i), QRectF(at, 0, widths.at(i), height) });
            left += widths.at(i) + space;
        }
        return placed;
    }
    // Too many: each kept name stands where its share of the row puts it.
    const auto leftOf = [&](int i) { return std::max(0.0, (width - widths.at(i)) * i / (n - 1)); };
    for (int step = 2; step <= n; ++step) {
        placed.clear();
        double end = -gap;
        bool fits = true;
        for (int i = 0; i < n && fits; i += step) {
            const double left = leftOf(i);
            fits = left >= end + gap;
            placed.append({ names.at(i), QRectF(left, 0, widths.at(i), height) });
            end = left + widths.at(i);
        }
        if (fits)
            return placed;
    }
    // Not even one name beside another: the first alone.
    return { { names.at(0), QRectF(0, 0, widths.at(0), height) } };
}

ReputationChartLabels::ReputationChartLabels(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reputationChartLabels"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setLayoutDirection(Qt::LeftToRight);
}

void ReputationChartLabels::setNames(QStringList names)
{
    m_names = std::move(names);
    m_placedWidth = -1;
    updateGeometry();
    update();
}

const QList<PlacedLabel> &ReputationChartLabels::placed() const
{
    if (m_placedWidth != width()) {
        m_placedWidth = width();
        m_placed = placeLabels(m_names, labelFont(font()), width(), kGap);
    }
    return m_placed;
}

QSize ReputationChartLabels::sizeHint() const
{
    return minimumSizeHint();
}

QSize ReputationChartLabels::minimumSizeHint() const
{
    // One name is always shown; the rest take what width there is.
    const QFontMetricsF metrics(labelFont(font()));
    const int first = m_names.isEmpty() ? 0 : int(std::ceil(metrics.horizontalAdvance(m_names.constFirst())));
    return { first, int(std::ceil(metrics.height())) };
}

void ReputationChartLabels::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        m_placedWidth = -1;
    QWidget::changeEvent(event);
}

void ReputationChartLabels::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(labelFont(font()));
    p.setPen(QColor(0x9E, 0x9E, 0x9E));
    for (const PlacedLabel &label : placed())
        p.drawText(label.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label.text);
}

} // namespace moxil
