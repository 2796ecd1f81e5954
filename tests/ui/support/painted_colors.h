#pragma once

// Reading colours back from a grabbed widget: what a translucent colour looks like over a background, and the
// colour of the ink drawn over a plain background (the pixel that differs most from it).

#include <QColor>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace moxil::test {

// `over` at `alpha` painted on the opaque `under`.
inline QColor blended(const QColor &under, const QColor &over, double alpha)
{
    const auto mix = [alpha](int a, int b) { return qRound(a + (b - a) * alpha); };
    return QColor(mix(under.red(), over.red()), mix(under.green(), over.green()), mix(under.blue(), over.blue()));
}

// The largest difference of one channel.
inline int channelDistance(const QColor &a, const QColor &b)
{
    return std::max({ std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()) });
}

// The pixel of `image` farthest from `background`: the full-strength colour of what was drawn on it.
inline QColor inkOn(const QImage &image, const QColor &background)
{
    QColor farthest = background;
    int distance = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int d = std::abs(pixel.red() - background.red()) + std::abs(pixel.green() - background.green())
                + std::abs(pixel.blue() - background.blue());
            if (d > distance) {
                distance = d;
                farthest = pixel;
            }
        }
    }
    return farthest;
}

// The fill of a button as its window shows it: the pixel in its padding, halfway down, clear of the rounded
// corners and the label.
inline QColor buttonFill(QWidget *button)
{
    QWidget *window = button->window();
    const QImage image = window->grab(QRect(button->mapTo(window, QPoint(0, 0)), button->size())).toImage();
    return image.pixelColor(8, image.height() / 2);
}

} // namespace moxil::test
