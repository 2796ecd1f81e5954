#pragma once

// Paints one measured row of the message list. Keeps the small icon pictures it draws, so a frame costs
// text drawing and a few fills.

#include "presentation/pages/chat/message_list/message_row_layout.h"
#include "presentation/pages/chat/message_list/send_status_clock.h"

#include <QHash>
#include <QPixmap>

class QPainter;

namespace moxil {

struct MessageRowStyle;

class MessageRowPainter {
public:
    struct State {
        qreal highlight = 0; // 0..1
        SendStatusMark mark = SendStatusMark::none;
        qreal spinnerTurn = 0; // 0..1 around the circle
        bool paintMapPlaceholder = true;
    };

    // Paints `row` with its top left at the painter's origin.
    void paint(QPainter &painter, const MessageRowLayout &row, const MessageRowStyle &style, const State &state);
    void clearCache() { m_icons.clear(); }

private:
    const QPixmap &icon(const QString &name, const QColor &color, int size, qreal ratio);

    QHash<QString, QPixmap> m_icons;
};

} // namespace moxil
