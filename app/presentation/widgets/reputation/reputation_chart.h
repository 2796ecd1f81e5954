#pragma once

// A bar chart of a reputation score over time: one bar per point, in list order from the left edge, rising
// above or hanging below the neutral line; the short month names under it, spread from edge to edge. With no
// points, "No data" at the chart's height. Painting touches only the bars inside the visible width, so years
// of daily points cost no more than a screenful.

#include "presentation/widgets/reputation/reputation_rules.h"

#include <QWidget>

class QLabel;

namespace moxil {

class ReputationChartBars;

class ReputationChart : public QWidget {
    Q_OBJECT

public:
    ReputationChart(QList<ReputationDataPoint> dataPoints, double height, QWidget *parent = nullptr);

    const QList<ReputationDataPoint> &dataPoints() const { return m_points; }
    QStringList labels() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QList<ReputationDataPoint> m_points;
    QLabel *m_noData = nullptr;
    QWidget *m_labelsRow = nullptr;
};

// The bar area alone.
class ReputationChartBars : public QWidget {
    Q_OBJECT

public:
    ReputationChartBars(const QList<ReputationDataPoint> *points, double height, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QList<ReputationDataPoint> *m_points;
};

} // namespace moxil
