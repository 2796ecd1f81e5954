#pragma once

// Geographic values and the Web-Mercator maths of the map widget. The map library knows no domain types:
// screens convert their GeoPoint values to LatLng at the boundary.
//
// World pixels: at zoom z the whole world is a square of 256 * 2^z pixels, x growing east from longitude
// -180 and y growing south from latitude +85.0511 (the Mercator limit). Fractional zooms scale smoothly.

#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <optional>

namespace moxil::map {

inline constexpr int tileSize = 256;
inline constexpr double maxLatitude = 85.05112878;
inline constexpr int maxNativeZoom = 19; // tiles exist up to here; deeper zooms enlarge level-19 tiles

struct LatLng {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const LatLng &) const = default;
};

// A south-west and a north-east corner.
struct LatLngBounds {
    LatLng southWest;
    LatLng northEast;

    // The smallest box holding every point; absent for an empty list.
    static std::optional<LatLngBounds> around(const QList<LatLng> &points);
    LatLng centre() const;
    bool contains(const LatLng &point) const;
    bool operator==(const LatLngBounds &) const = default;
};

struct TileId {
    int z = 0;
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const TileId &) const = default;
};
size_t qHash(const TileId &tile, size_t seed = 0) noexcept;

namespace mercator {

// World pixel of a position at a (fractional) zoom; latitudes are clamped to the Mercator limit.
QPointF project(const LatLng &position, double zoom);
// The position of a world pixel; x wraps around the world, y is clamped.
LatLng unproject(const QPointF &worldPixel, double zoom);
// The tile holding a position at an integer zoom.
TileId tileAt(const LatLng &position, int zoom);
// The zoom at which `bounds` fills `viewport` less `margin`, and the centre to use; the zoom is not clamped.
struct Fit {
    LatLng centre;
    double zoom = 0;
};
Fit fitBounds(const LatLngBounds &bounds, const QSizeF &viewport, const QMarginsF &margin);

} // namespace mercator
} // namespace moxil::map
