#pragma once

// Material Design icons, drawn from the "Material Icons" font by ligature name ("chat_bubble_outline",
// "map", "notifications", "person", "add", ...). The font comes from Debian's
// fonts-material-design-icons-iconfont; without it the icons are empty and the rest of the UI works.

#include "core/theme/color_scheme.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace moxil {

// The icon `name` in `color` (the palette's text colour when invalid), rendered at `size` logical pixels.
QIcon materialIcon(const QString &name, const QColor &color = {}, int size = 24);

// A colour role of the theme (&ColorScheme::primary), read each time the icon is drawn: the icon follows a
// theme switch without being set again.
using ThemeRole = QColor ColorScheme::*;

// How an icon stands in a right-to-left interface: most keep their drawing; arrows that point along the
// reading direction (back, forward) are drawn mirrored while the application lays out right to left.
enum class IconFlow { Fixed, Mirrored };

// The icon `name` in the current theme's `role`.
QIcon materialIcon(const QString &name, ThemeRole role, int size = 24, IconFlow flow = IconFlow::Fixed);
// The back arrow: in the palette's text colour (or `role`), pointing against the reading direction.
QIcon backArrowIcon(ThemeRole role = nullptr, int size = 24);
QPixmap materialPixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio = 1.0);

} // namespace moxil
