#pragma once

// A label for texts of any length in a space that may be too small: a text that does not fit is cut with an
// ellipsis at the end it reads towards (the end of a Latin name, the left of an Arabic one, whatever the
// layout's direction), and the whole text becomes the tooltip. With more than one line allowed it wraps and
// cuts its last line, never a line through its middle. Plain text only; its minimum width is a few characters,
// so it never makes a window wider. Everything else is QLabel's (text(), setText(), font, colours, alignment).

#include <QHash>
#include <QLabel>

namespace moxil {

class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);

    // Lines the text may take before it is cut; 1 by default.
    void setMaximumLines(int lines);
    int maximumLines() const { return m_maxLines; }

    // A single line that does not fit is first set smaller, down to this pixel size, before it is cut (a page
    // title that almost fits). 0, the default, never shrinks.
    void setMinimumPixelSize(int pixels);

    // Whether the text is cut at the current size, and the lines shown (the cut one ends with "…").
    bool isElided() const;
    QStringList shownLines() const;

    // How many times the text was laid out; a repaint at an unchanged width, font and text lays out nothing.
    int measureCount() const { return m_measureCount; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_maxLines > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Shown {
        QStringList lines;
        bool elided = false;
        QFont font; // the label's, or a smaller one that fits
    };
    // The text laid out at `width`, kept per width until the text, the font, the style, the direction or a
    // setting changes: painting and size queries at a width already seen lay out nothing.
    Shown shownAt(int width) const;
    Shown lay(int width) const;
    // The font the text is drawn in at `width`: the label's, or a smaller one that fits.
    QFont fittedFont(int width) const;
    int textWidth() const;
    void followTooltip(bool elided);
    void forgetMeasures();

    int m_maxLines = 1;
    int m_minimumPixelSize = 0;
    bool m_ownTooltip = false;
    mutable QString m_measuredText;
    mutable QHash<int, Shown> m_measures;
    mutable int m_measureCount = 0;
};

} // namespace moxil
