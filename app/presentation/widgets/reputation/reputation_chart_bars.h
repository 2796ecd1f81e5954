#pragma once

// The chart's bar area: the neutral line and the bars of chartBars(), worked out once per size and painted
// only where the paint asks, so a repaint costs what is visible whatever the length of the history.

#include "presentation/widgets/reputation/reputation_rules.h"

#include <QWidget>

namespace moxil {

class ReputationChartBars : public QWidget {
    Q_OBJECT

public:
    ReputationChartBars(QList<ReputationDataPoint> points, double height, QWidget *parent = nullptr);

    // The bars as drawn at the current size.
    const QList<ChartBar> &bars() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<ReputationDataPoint> m_points;
    mutable QList<ChartBar> m_bars;
    mutable QSize m_barsSize;
};

} // namespace moxil
