#pragma once

// Where ink lies across a grabbed control: the columns that hold any, the widest empty stretch between them,
// and the runs of neighbouring inked columns (an icon, a word). Tests of a button's icon and label read them.

#include "ui/support/painted_colors.h"

#include <QImage>
#include <QList>
#include <QPair>

#include <algorithm>

namespace moxil::test {

// The columns of `image` holding ink (pixels far from `fill`) in its middle half of rows, clear of the rounded
// border, and at least `inset` pixels from the sides.
inline QList<int> inkColumns(const QImage &image, const QColor &fill, int inset)
{
    QList<int> columns;
    for (int x = inset; x < image.width() - inset; ++x) {
        for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y) {
            if (channelDistance(image.pixelColor(x, y), fill) > 60) {
                columns << x;
                break;
            }
        }
    }
    return columns;
}

inline int widestGap(const QList<int> &columns)
{
    int gap = 0;
    for (qsizetype i = 1; i < columns.size(); ++i)
        gap = std::max(gap, columns[i] - columns[i - 1] - 1);
    return gap;
}

// The runs of neighbouring ink columns, split where at least three columns are empty.
inline QList<QPair<int, int>> inkRuns(const QList<int> &columns)
{
    QList<QPair<int, int>> runs;
    for (const int x : columns) {
        if (!runs.isEmpty() && x - runs.last().second <= 3)
            runs.last().second = x;
        else
            runs.append({ x, x });
    }
    return runs;
}

} // namespace moxil::test
