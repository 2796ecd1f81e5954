#pragma once

// The month names under the chart, painted in one row from the left edge to the right edge with the free
// space shared equally. When they do not fit the width, every second (third, ...) name is kept at the place
// it would have had, so the row never asks for more width than its parent offers and names never overlap.
// Left to right in every language, like the bars above it.

#include <QFont>
#include <QRectF>
#include <QStringList>
#include <QWidget>

namespace moxil {

struct PlacedLabel {
    QString text;
    QRectF rect;
};

// The names placed in `width`: all of them spread edge to edge when they fit with `gap` between them,
// otherwise every k-th name from the first for the smallest k that fits.
QList<PlacedLabel> placeLabels(const QStringList &names, const QFont &font, double width, double gap);

class ReputationChartLabels : public QWidget {
    Q_OBJECT

public:
    explicit ReputationChartLabels(QWidget *parent = nullptr);

    void setNames(QStringList names);
    const QStringList &names() const { return m_names; }
    // The names as drawn at the current width.
    const QList<PlacedLabel> &placed() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList m_names;
    mutable QList<PlacedLabel> m_placed;
    mutable int m_placedWidth = -1;
};

} // namespace moxil
