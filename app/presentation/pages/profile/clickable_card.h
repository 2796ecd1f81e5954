#pragma once

// A card with rounded corners in the theme's container colour whose whole surface reacts to a click (and to
// Enter or Space when focused). Children are laid out by the caller.

#include <QColor>
#include <QWidget>

namespace moxil {

class ClickableCard : public QWidget {
    Q_OBJECT

public:
    explicit ClickableCard(QWidget *parent = nullptr, int radius = 12);

    // A fixed background instead of the theme's container colour (the wallet's blue balance card).
    void setBackground(const QColor &color);
    void setClickable(bool clickable);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_radius;
    QColor m_background;
    bool m_clickable = true;
    bool m_hovered = false;
};

} // namespace moxil
