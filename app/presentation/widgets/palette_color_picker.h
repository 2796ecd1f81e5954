#pragma once

// The editors' colour swatches (point creation and editing, profile editor, chat appearance): ONE widget
// painting a wrapping row of 36-px filled circles, 8 px apart both ways, and hit-testing clicks.
//
// The swatch whose 32-bit value (QColor::rgba(), alpha included) equals the selected colour's is marked with a
// 3-px ring in the theme's surface colour and a glow of its own colour at 60 % opacity (blur 6, spread 1); a
// selection that is not in the palette, or not fully opaque when the palette is, marks nothing. The picker
// keeps no choice of its own: a click emits colorPicked with the palette colour (also for the marked swatch
// again) and the owner sets the new selection. Keyboard: arrows move a focus ring, Enter or Space picks.
//
// objectName "paletteColorPicker" unless the owner sets another. Tests use swatchRect() and swatchAt().

#include <QColor>
#include <QList>
#include <QWidget>

namespace moxil {

class PaletteColorPicker : public QWidget {
    Q_OBJECT

public:
    static constexpr int swatchSize = 36;
    static constexpr int spacing = 8;

    // The editors' 22 colours, in order (E53935 ... 455A64).
    static const QList<QColor> &editorPalette();
    // The 8 colours of the point creation page (FF5722, 2196F3, 4CAF50, FF9800, 9C27B0, E91E63, 00BCD4, 607D8B).
    static const QList<QColor> &pointCreationPalette();

    // With editorPalette().
    explicit PaletteColorPicker(QWidget *parent = nullptr);
    explicit PaletteColorPicker(QList<QColor> palette, QWidget *parent = nullptr);

    const QList<QColor> &palette() const { return m_palette; }
    void setSelectedColor(const QColor &color);
    QColor selectedColor() const { return m_selected; }
    // Index of the marked swatch, or -1.
    int selectedIndex() const;

    QRect swatchRect(int index) const;
    int swatchAt(const QPoint &pos) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void colorPicked(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int columnsFor(int width) const;
    static constexpr int margin = 6; // room for the glow around the outer swatches

    QList<QColor> m_palette;
    QColor m_selected;
    int m_pressed = -1;
    int m_focusIndex = -1;
};

} // namespace moxil
