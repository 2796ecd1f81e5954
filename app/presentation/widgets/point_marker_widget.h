#pragma once

// The point pin of every map and list: a round head in the point's colour with a white ring and a tail whose
// tip is the bottom centre of the box, the point's emoji in the head. The box is size wide and 1.4 x size
// high. The painting is a free function so that map markers draw the same pin without a widget.

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

namespace moxil {

// The pin colour of a colour text: every "#" removed, six digits made opaque, eight read as alpha, red,
// green, blue. Unreadable text gives the points' standard orange #FF5722.
QColor pinColor(const QString &colorText);

// Paints the pin into `box` (size = box width).
void paintPointPin(QPainter &painter, const QRectF &box, const QColor &color, const QString &emoji);

// Where the pin's parts go in a box of width `size`: the emoji's font size in logical pixels and the
// inset at the bottom of the box that keeps it in the head.
struct PinMetrics {
    QSizeF box;
    double emojiFontSize = 0;
    double emojiBottomInset = 0;
};
PinMetrics pinMetrics(double size);

class PointMarkerWidget : public QWidget {
    Q_OBJECT

public:
    PointMarkerWidget(const QString &emoji, const QString &color, double size, QWidget *parent = nullptr);

    void setPin(const QString &emoji, const QString &color);
    QString emoji() const { return m_emoji; }
    QColor pinColour() const { return m_color; }
    double pinSize() const { return m_size; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_emoji;
    QColor m_color;
    double m_size;
};

} // namespace moxil
