#pragma once

// A push button whose icon and label stand together in its middle, the icon at the side the text starts from:
// left in a left-to-right page, right in a right-to-left one. Qt 6.4 places a style-sheet button's label
// itself and, right to left, leaves the icon in the middle and the label at the far edge. The frame, colours
// and font still come from the style sheet; only the icon and label are placed here.

#include <QPushButton>

namespace moxil {

class IconLabelButton : public QPushButton {
    Q_OBJECT

public:
    explicit IconLabelButton(const QString &text, QWidget *parent = nullptr);

    // Where the icon and the label are drawn, in the button's coordinates (tests look at them).
    QRect iconRect() const;
    QRect labelRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int spacing = 4; // as QPushButton::sizeHint counts it

    // The label as it fits beside the icon.
    QString shownText() const;
    QRect contents() const;
};

} // namespace moxil
