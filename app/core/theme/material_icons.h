#pragma once

// Material Design icons, drawn from the "Material Icons" font by ligature name ("chat_bubble_outline",
// "map", "notifications", "person", "add", ...). The font comes from Debian's
// fonts-material-design-icons-iconfont; without it the icons are empty and the rest of the UI works.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace moxil {

// The icon `name` in `color` (the palette's text colour when invalid), rendered at `size` logical pixels.
QIcon materialIcon(const QString &name, const QColor &color = {}, int size = 24);
QPixmap materialPixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio = 1.0);

} // namespace moxil
