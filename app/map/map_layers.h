#pragma once

// What a map draws above its tiles: layers of polygons and painted markers. A layer is a plain value the
// screen rebuilds whenever its data changes; the map keeps the layers sorted by their z value and paints
// them bottom to top. Markers are painted by a callback into their own box, so pins, flags, clusters and
// badges stay with the screens that own them and the map library needs no domain types.

#include "map/geo.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;

namespace moxil::map {

struct MapPolygon {
    QList<LatLng> ring; // the outline; closed implicitly. Fewer than three vertices draws nothing.
    QColor fill = Qt::transparent;
    QColor border = Qt::transparent;
    double borderWidth = 0; // logical pixels
    bool dotted = false; // a dotted border instead of a solid one
};

struct MapMarker {
    QString key; // reported by taps and used by markerRect; unique within its layer
    LatLng position;
    QSizeF size; // the marker's box in logical pixels
    // Where in the box the position lies, as fractions of the box: (0.5, 0.5) centres the box on the
    // position, (0.5, 1.0) puts the bottom centre on it (a pin's tip).
    QPointF anchor { 0.5, 0.5 };
    bool tappable = true;
    // Paints the marker into `box` (logical pixels, already placed on screen). Must not keep the painter.
    std::function<void(QPainter &painter, const QRectF &box)> paint;
};

struct MapLayer {
    QString key; // names the layer in taps and tests
    int z = 0; // painting order: lower first; taps try higher layers first
    QList<MapPolygon> polygons;
    QList<MapMarker> markers;
};

} // namespace moxil::map
