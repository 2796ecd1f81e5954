#pragma once

// Events and states of the main map's state holder (MapBloc). States are plain values without equality:
// every emitted state reaches the listeners.

#include "domain/entities/chat.h"
#include "domain/entities/geo_point.h"
#include "domain/entities/point.h"

#include <QList>

#include <variant>

namespace moxil {

// The area to load, by its south-west and north-east corners.
struct LoadMapDataEvent {
    GeoPoint southwest;
    GeoPoint northeast;
};
// Declared beside the other; nothing sends them and the holder ignores them.
struct UpdateMapBoundsEvent { };
struct GoToCurrentLocationEvent { };

using MapEvent = std::variant<LoadMapDataEvent, UpdateMapBoundsEvent, GoToCurrentLocationEvent>;

struct MapBounds {
    GeoPoint southwest;
    GeoPoint northeast;
};

struct MapInitial { };
// The first load of a holder that found nothing cached for its area.
struct MapLoading { };
struct MapLoaded {
    QList<Chat> chats;
    QList<Point> points;
    MapBounds bounds; // the corners of the load that produced this state
};
// The failure's text is not kept.
struct MapError { };

using MapState = std::variant<MapInitial, MapLoading, MapLoaded, MapError>;

} // namespace moxil
