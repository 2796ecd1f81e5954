/*
 * Decides which loaded chat owns a map position and builds the polygons for the chats' squares and
 * for one highlighted square. Tap positions and stored square centres are both snapped with
 * gridCentre, which turns a squareCentre exception into a logged warning and no result, so an
 * off-grid position belongs to no chat. Ownership is a linear scan over chats and then their
 * squares. Chat squares are drawn from the server's vertices, while a highlight is drawn from the
 * grid's own outline.
 */
#include "presentation/pages/map/map_territory.h"

#include "domain/entities/square_grid.h"
#include "presentation/widgets/chat_flag_avatar.h"

#include <QLoggingCategory>

#include <cmath>

namespace moxil {

namespace {

Q_LOGGING_CATEGORY(mapTerritoryLog, "moxil.map.territory", QtInfoMsg)

std::optional<GeoPoint> gridCentre(const GeoPoint &position)
{
    try {
        return squaregrid::squareCentre(position);
    } catch (const std::exception &error) {
        // A square the backend placed off the globe owns nothing.
        qCWarning(mapTerritoryLog).noquote() << "square off the grid:" << error.what();
        return std::nullopt;
    }
}

// Scales the colour's existing alpha rather than replacing it, e.g. alpha 0.5 at opacity 0.3 gives
// 0.15.
QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

bool _chatHasSquare(const Chat &chat, const GeoPoint &centre)
{
    const std::optional<GeoPoint> target = gridCentre(centre);
    if (!target)
        return false;
    for (const ChatSquare &square : chat.squares) {
        const std::optional<GeoPoint> own = gridCentre({ square.latitude, square.longitude });
        // Both sides are snapped before comparing, so a stored coordinate anywhere inside the
        // tapped square still matches.
        if (own && squaregrid::sameCentre(*own, *target))
            return true;
    }
    return false;
}

std::optional<qsizetype> _findChatAtTap(const QList<Chat> &chats, const GeoPoint &position)
{
    const std::optional<GeoPoint> centre = gridCentre(position);
    if (!centre)
        return std::nullopt;
    for (qsizetype i = 0; i < chats.size(); ++i) {
        // If two chats hold the same square, the first one in list order wins.
        if (_chatHasSquare(chats.at(i), *centre))
            return i;
    }
    return std::nullopt;
}

QList<map::MapPolygon> chatSquarePolygons(const QList<Chat> &chats)
{
    QList<map::MapPolygon> polygons;
    for (const Chat &chat : chats) {
        const QColor color = chatColorOr(chat.color, kChatFallbackColor);
        for (const ChatSquare &square : chat.squares) {
            if (!square.vertices || square.vertices->isEmpty())
                continue;
            map::MapPolygon polygon;
            for (const Vertex &vertex : *square.vertices) {
                // Component 0 is taken as latitude and component 1 as longitude, the same order
                // squareHighlight uses.
                if (vertex.size() < 2 || !std::isfinite(vertex.at(0)) || !std::isfinite(vertex.at(1)))
                    continue; // a broken vertex is skipped, the rest of the square still drawn
                polygon.ring.append({ vertex.at(0), vertex.at(1) });
            }
            polygon.border = color;
            polygon.borderWidth = 2;
            polygon.fill = withOpacity(color, 0.3);
            polygons.append(polygon);
        }
    }
    return polygons;
}

map::MapPolygon squareHighlight(const GeoPoint &centre, const QColor &color, double fillOpacity)
{
    const squaregrid::SquareOutline outline = squaregrid::squareOutline(centre);
    map::MapPolygon polygon;
    // The corners run south-west, south-east, north-east, north-west.
    polygon.ring = { { outline.southWest.latitude, outline.southWest.longitude },
        { outline.southWest.latitude, outline.northEast.longitude },
        { outline.northEast.latitude, outline.northEast.longitude },
        { outline.northEast.latitude, outline.southWest.longitude } };
    polygon.border = color;
    polygon.borderWidth = 3;
    polygon.fill = withOpacity(color, fillOpacity);
    return polygon;
}

} // namespace moxil
