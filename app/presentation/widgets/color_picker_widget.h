#pragma once

// A flow of colour discs (36 px in a 40 px box, boxes 8 px apart, rows 8 px apart). The disc whose colour text
// equals the selected colour exactly (letter case included) has a 3-px ring in the theme's surface colour and a
// glow in its own colour, so the mark shows on light and dark pages. A click reports the circle's text; the
// picker keeps no selection of its own: the owner sets the new selectedColor.

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace moxil {

class ColorPickerWidget : public QWidget {
    Q_OBJECT

public:
    using Callback = std::function<void(const QString &)>;

    static constexpr int circleSize = 40;
    static constexpr int spacing = 8;
    static constexpr int discSize = 36;
    static constexpr int ringWidth = 3;

    explicit ColorPickerWidget(QStringList colors, std::optional<QString> selectedColor = std::nullopt,
        Callback onColorChanged = {}, QWidget *parent = nullptr);

    const QStringList &colors() const { return m_colors; }
    const std::optional<QString> &selectedColor() const { return m_selectedColor; }
    void setSelectedColor(std::optional<QString> color);

    // The circle of colors()[index] (objectName "colorCircle"); for tests.
    QWidget *circleAt(int index) const;
    bool isCircleSelected(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void colorChanged(const QString &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeCircles();

    QStringList m_colors;
    std::optional<QString> m_selectedColor;
    Callback m_onColorChanged;
    QList<QWidget *> m_circles;
};

} // namespace moxil
