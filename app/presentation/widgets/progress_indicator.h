#pragma once

// An indeterminate circular progress indicator: a spinning arc, drawn by the widget itself. It animates only
// while visible. Sized by diameter (40 px by default, 20 px for the small ones inside buttons).

#include <QColor>
#include <QElapsedTimer>
#include <QWidget>

class QTimer;

namespace moxil {

class ProgressIndicator : public QWidget {
    Q_OBJECT

public:
    explicit ProgressIndicator(QWidget *parent = nullptr, int diameter = 40, qreal strokeWidth = 4.0);

    // The arc's colour; an invalid colour (the default) takes the palette's Highlight.
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    // The arc in the label colour of the button it sits on (its parent), as the button shows it now: enabled
    // or disabled, in the theme applied now. Read at each frame, so a busy button that is disabled meanwhile or
    // a theme switch needs no call. Wins over setColor.
    void followParentText();
    // The colour the next frame is drawn in.
    QColor arcColor() const;

    bool isAnimating() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_diameter;
    qreal m_strokeWidth;
    QColor m_color;
    bool m_followParent = false;
    QTimer *m_timer = nullptr;
    QElapsedTimer m_clock;
};

} // namespace moxil
