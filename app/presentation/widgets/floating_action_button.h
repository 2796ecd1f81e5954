#pragma once

// The round button that floats over the narrow layout's content: a circle in the theme's primary colour
// (the palette's Highlight) with an icon in the colour drawn on it (HighlightedText). Painted from the palette
// at every paint, so it follows a theme change like every other primary control.

#include <QAbstractButton>

namespace moxil {

class FloatingActionButton : public QAbstractButton {
public:
    explicit FloatingActionButton(const QString &iconName, QWidget *parent = nullptr);

    static constexpr int kDiameter = 56;

    QSize sizeHint() const override { return { kDiameter, kDiameter }; }

    // The circle's colour in the current state: primary, lightened or darkened a little on hover and press.
    QColor circleColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_iconName;
};

} // namespace moxil
