/*
 * Builds the three map layers of the chat creation page from plain values. nearbyChats draws one
 * polygon per square of each chat, chosenSquares draws the squares of the last availability
 * answer, and occupiedLabels adds a painted marker on each occupied square. The z values 1, 2 and
 * 3 put the chosen squares above nearby territory and the labels above both. The layers hold only
 * copies of the data they are given, so the caller rebuilds and resets a layer whenever its data
 * changes.
 */
#include "presentation/pages/chat_create/chat_create_layers.h"

#include "core/utils/color_utils.h"

#include <QPainter>

namespace moxil::chatcreatelayers {

namespace {

// Takes the colour by value, so the caller's colour keeps its alpha; `alpha` is a fraction from 0
// to 1.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// Keeps the vertex order, so the ring closes the way the answer listed it; no vertices gives an
// empty ring.
QList<map::LatLng> ringOf(const QList<GeoPoint> &vertices)
{
    QList<map::LatLng> ring;
    for (const GeoPoint &vertex : vertices)
        ring.append({ vertex.latitude, vertex.longitude });
    return ring;
}

} // namespace

map::MapLayer nearbyChats(const QList<Chat> &chats)
{
    map::MapLayer layer;
    layer.key = nearbyKey;
    layer.z = 1;
    for (const Chat &chat : chats) {
        // A colour text that does not read falls back to the chats' standard blue.
        const QColor colour = hexToColorOr(chat.color, kDefaultChatColor);
        for (const ChatSquare &square : chat.squares) {
            // A square with no vertex list, or an empty one, adds no polygon at all.
            if (!square.vertices || square.vertices->isEmpty())
                continue;
            map::MapPolygon polygon;
            for (const Vertex &vertex : *square.vertices) {
                // A vertex with fewer than two numbers is dropped; the first number is taken as
                // latitude and the second as longitude.
                if (vertex.size() >= 2)
                    polygon.ring.append({ vertex.at(0), vertex.at(1) });
            }
            polygon.fill = withAlpha(colour, 0.35);
            polygon.border = colour;
            polygon.borderWidth = 2;
            layer.polygons.append(polygon);
        }
    }
    return layer;
}

map::MapLayer chosenSquares(const QList<SquareInfo> &squares, const QColor &chosenColor)
{
    map::MapLayer layer;
    layer.key = chosenKey;
    layer.z = 2;
    for (const SquareInfo &square : squares) {
        map::MapPolygon polygon;
        polygon.ring = ringOf(square.vertices);
        // Only the central square shows the chosen colour, so a colour change must rebuild this
        // layer.
        if (square.isCentral) {
            polygon.fill = withAlpha(chosenColor, 0.3);
            polygon.border = chosenColor;
            polygon.borderWidth = 2;
        } else {
            polygon.border = square.occupied ? QColor(0xF4, 0x43, 0x36) : QColor(0x4C, 0xAF, 0x50);
            polygon.borderWidth = 3;
            polygon.dotted = true;
        }
        layer.polygons.append(polygon);
    }
    return layer;
}

map::MapLayer occupiedLabels(const QList<SquareInfo> &squares, const QString &label)
{
    map::MapLayer layer;
    layer.key = labelsKey;
    layer.z = 3;
    int index = 0;
    for (const SquareInfo &square : squares) {
        const std::optional<GeoPoint> centre = square.centre();
        // Free squares and squares without a centre get no label; `index` only advances for labels
        // that are added, so keys run occupied-0, occupied-1 and so on with no gaps.
        if (!square.occupied || !centre)
            continue;
        map::MapMarker marker;
        marker.key = QStringLiteral("occupied-%1").arg(index++);
        marker.position = { centre->latitude, centre->longitude };
        marker.size = QSizeF(80, 30);
        marker.tappable = false;
        // `label` is captured by value, so the painter keeps the text the layer was built with; a
        // language change needs a rebuilt layer.
        marker.paint = [label](QPainter &painter, const QRectF &box) {
            // save and restore keep the pen, brush, font and hint set here from leaking into the
            // map's later drawing.
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(QColor(0xF4, 0x43, 0x36), 0.9));
            painter.drawRoundedRect(box, 4, 4);
            QFont font = painter.font();
            font.setPixelSize(10);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(Qt::white);
            // The text is elided to the box width less 4 px; with the 80 × 30 marker that leaves
            // 76 px for the label.
            painter.drawText(
                box, Qt::AlignCenter, QFontMetrics(font).elidedText(label, Qt::ElideRight, int(box.width()) - 4));
            painter.restore();
        };
        layer.markers.append(marker);
    }
    return layer;
}

} // namespace moxil::chatcreatelayers
