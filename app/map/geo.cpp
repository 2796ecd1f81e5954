/*
 * Implements the geographic value helpers and the Web-Mercator conversions. project and unproject
 * map between latitude/longitude and world pixels at a zoom, and tileAt and fitBounds are built on
 * them. fitBounds measures in zoom-0 world pixels before scaling to the zoom it chooses.
 */
#include "map/geo.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace moxil::map {

std::optional<LatLngBounds> LatLngBounds::around(const QList<LatLng> &points)
{
    if (points.isEmpty())
        return std::nullopt;
    // Both corners are seeded with the first point and then widened point by point, so no sentinel
    // values are needed.
    LatLngBounds box { points.first(), points.first() };
    for (const LatLng &p : points) {
        box.southWest.latitude = std::min(box.southWest.latitude, p.latitude);
        box.southWest.longitude = std::min(box.southWest.longitude, p.longitude);
        box.northEast.latitude = std::max(box.northEast.latitude, p.latitude);
        box.northEast.longitude = std::max(box.northEast.longitude, p.longitude);
    }
    return box;
}

LatLng LatLngBounds::centre() const
{
    return { (southWest.latitude + northEast.latitude) / 2, (southWest.longitude + northEast.longitude) / 2 };
}

bool LatLngBounds::contains(const LatLng &point) const
{
    return point.latitude >= southWest.latitude && point.latitude <= northEast.latitude
        && point.longitude >= southWest.longitude && point.longitude <= northEast.longitude;
}

size_t qHash(const TileId &tile, size_t seed) noexcept
{
    return qHashMulti(seed, tile.z, tile.x, tile.y);
}

namespace mercator {

namespace {
double worldSize(double zoom)
{
    // At zoom 0 the world is 256 pixels wide, at zoom 1 it is 512, and at zoom 1.5 it is about
    // 724.
    return tileSize * std::exp2(zoom);
}
} // namespace

QPointF project(const LatLng &position, double zoom)
{
    const double size = worldSize(zoom);
    const double lat = std::clamp(position.latitude, -maxLatitude, maxLatitude) * std::numbers::pi / 180;
    const double x = (position.longitude + 180) / 360 * size;
    // Latitude 0 gives log(tan 0 + 1/cos 0) = log 1 = 0, so y is half the world; at zoom 0 the
    // point (0, 0) projects to (128, 128).
    const double y = (1 - std::log(std::tan(lat) + 1 / std::cos(lat)) / std::numbers::pi) / 2 * size;
    return { x, y };
}

LatLng unproject(const QPointF &worldPixel, double zoom)
{
    const double size = worldSize(zoom);
    double lng = worldPixel.x() / size * 360 - 180;
    // fmod followed by the shifts wraps x around the world: at zoom 0, x = 300 gives 241.875,
    // which wraps to -118.125.
    lng = std::fmod(lng + 180, 360);
    if (lng < 0)
        lng += 360;
    lng -= 180;
    const double y = std::clamp(worldPixel.y(), 0.0, size);
    const double n = std::numbers::pi * (1 - 2 * y / size);
    const double lat = std::atan(std::sinh(n)) * 180 / std::numbers::pi;
    return { lat, lng };
}

TileId tileAt(const LatLng &position, int zoom)
{
    const QPointF p = project(position, zoom);
    const std::int64_t last = (std::int64_t(1) << zoom) - 1;
    // A position on the east edge, or at the southern limit, projects to exactly one world width;
    // the clamp keeps it in the last tile.
    return { zoom, std::clamp<std::int64_t>(std::int64_t(std::floor(p.x() / tileSize)), 0, last),
        std::clamp<std::int64_t>(std::int64_t(std::floor(p.y() / tileSize)), 0, last) };
}

Fit fitBounds(const LatLngBounds &bounds, const QSizeF &viewport, const QMarginsF &margin)
{
    const QPointF sw = project(bounds.southWest, 0);
    const QPointF ne = project(bounds.northEast, 0);
    // The 1e-9 floor keeps a single point or a flat box from dividing by zero; such a box gets a
    // very high zoom, which this function leaves unclamped.
    const double spanX = std::max(std::abs(ne.x() - sw.x()), 1e-9);
    const double spanY = std::max(std::abs(sw.y() - ne.y()), 1e-9);
    const double width = std::max(viewport.width() - margin.left() - margin.right(), 1.0);
    const double height = std::max(viewport.height() - margin.top() - margin.bottom(), 1.0);
    // Example: a box 2 zoom-0 pixels wide and 1 tall, in a 512 by 512 view without margins, gives
    // log2(min(256, 512)) = 8.
    const double zoom = std::log2(std::min(width / spanX, height / spanY));
    // The box's centre in world pixels, shifted by half the margin difference so uneven margins still fit.
    const QPointF centreWorld = (sw + ne) / 2 * std::exp2(zoom)
        + QPointF((margin.right() - margin.left()) / 2, (margin.bottom() - margin.top()) / 2);
    return { unproject(centreWorld, zoom), zoom };
}

} // namespace mercator
} // namespace moxil::map
