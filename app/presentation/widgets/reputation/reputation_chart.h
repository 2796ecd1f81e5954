#pragma once

// A bar chart of a reputation score over time: one bar per point, in list order from the left edge, rising
// above or hanging below the neutral line; the short month names under it, spread from edge to edge. With no
// points, "No data" at the chart's height. Years of daily points fit the width: the bars are worked out once
// per size and only the visible ones are painted, the month names are thinned to what fits.

#include "presentation/widgets/reputation/reputation_rules.h"

#include <QWidget>

class QLabel;

namespace moxil {

class ReputationChartBars;
class ReputationChartLabels;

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
    ReputationChartLabels *m_labels = nullptr;
};

} // namespace moxil
