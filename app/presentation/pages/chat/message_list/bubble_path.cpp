/*
 * Builds a bubble outline at a given size: a plain rounded rectangle, or a path traced clockwise
 * whose bottom-left corner is drawn as the tail.
 */
#include "presentation/pages/chat/message_list/bubble_path.h"

#include <algorithm>

namespace moxil {

QPainterPath bubblePath(const QSizeF &size, bool tail)
{
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath path;
    if (!tail) {
        // std::max keeps the width at zero or more when the size is narrower than the 8-pixel tail
        // room.
        path.addRoundedRect(QRectF(8, 0, std::max<qreal>(0, w - 8), h), 14, 14);
        return path;
    }
    path.moveTo(22, 0);
    path.lineTo(w - 14, 0);
    path.quadTo(w, 0, w, 14);
    path.lineTo(w, h - 14);
    path.quadTo(w, h, w - 14, h);
    path.lineTo(8, h);
    path.lineTo(0, h);
    path.lineTo(8, h - 8);
    path.lineTo(8, 14);
    path.quadTo(8, 0, 22, 0);
    path.closeSubpath();
    return path;
}

} // namespace moxil
