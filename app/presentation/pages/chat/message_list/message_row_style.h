#pragma once

// Fonts, metrics and colours the message rows are measured and painted with; built from the view's font and
// the current theme, rebuilt when either changes.

#include "core/theme/color_scheme.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>

namespace moxil {

struct MessageRowStyle {
    QFont body;
    QFont label; // sender label, bold
    QFont small; // 12 px: notices, quoted text
    QFont smallBold; // 12 px bold: quote author
    QFont footer; // 11 px: time label
    QFont chipEmoji; // 14 px
    QFont chipCount; // 11 px
    QFont avatarEmoji; // 24 px
    QFont burstEmoji; // 72 px

    ColorScheme colors;
    QColor ownBubble;
    QColor otherBubble;
    QColor bodyText;
    QColor grey;
    bool rightToLeft = false;

    static MessageRowStyle make(const QFont &base, const ColorScheme &colors, Qt::LayoutDirection direction);
};

QFont pixelSizedFont(const QFont &base, int pixels, bool bold = false);

} // namespace moxil
