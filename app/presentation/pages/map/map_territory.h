#pragma once

// The chats' territory on the main map: which loaded chat owns a tapped square, and the square polygons
// the map draws for them.

#include "domain/entities/chat.h"
#include "domain/entities/geo_point.h"
#include "map/map_layers.h"

#include <QColor>
#include <QList>

#include <optional>

namespace moxil {

// Chats whose colour text cannot be read are drawn in the default chat blue.
inline const QColor kChatFallbackColor { 0x00, 0x7A, 0xFF };
// The selected square and the user's square during a check-in, when there is no chat colour.
inline const QColor kSquareHighlightColor { 0xFF, 0xEB, 0x3B };

// Whether one of the chat's squares has the square centre `centre` (both taken to the grid first).
bool _chatHasSquare(const Chat &chat, const GeoPoint &centre);
// The index of the first chat, in list order, owning the square that holds `position`.
std::optional<qsizetype> _findChatAtTap(const QList<Chat> &chats, const GeoPoint &position);

// Every square with vertices of every chat: bordered in the chat's colour (width 2), filled with it at 30 %.
QList<map::MapPolygon> chatSquarePolygons(const QList<Chat> &chats);
// A square outline (centre +- 0.005) bordered with width 3 and filled at `fillOpacity`.
map::MapPolygon squareHighlight(const GeoPoint &centre, const QColor &color, double fillOpacity);

} // namespace moxil
