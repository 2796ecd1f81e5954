#pragma once

// The outline of a speech bubble of w by h: with the tail, the bottom-left corner is a pointed tail reaching
// to x = 0 and the other corners are curved (radius 14); without it, a rounded rectangle from x = 8. The
// 8 pixels on the left are the tail's room either way, so the bubbles of a run line up.

#include <QPainterPath>
#include <QSizeF>

namespace moxil {

QPainterPath bubblePath(const QSizeF &size, bool tail);

} // namespace moxil
