#pragma once

// A material icon shown as a label, in a colour role of the current theme: drawn again after each theme
// switch, so it never keeps the colour of the theme it was built in.

#include "core/theme/material_icons.h"

class QLabel;
class QWidget;

namespace moxil {

// A label of `size` x `size` pixels (unless `fixedSize` is false) showing `icon` in the theme's `role`.
QLabel *themedIconLabel(const QString &icon, ThemeRole role, int size, QWidget *parent, bool fixedSize = true);

} // namespace moxil
