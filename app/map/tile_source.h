#pragma once

// Where a map's raster tiles come from: a URL template with {z}, {x} and {y}, and the "User-Agent" header
// every tile request carries (tile servers of the OpenStreetMap kind refuse anonymous clients).

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "map/geo.h"

namespace moxil::map {

struct TileSource {
    QString urlTemplate; // e.g. "https://tile.openstreetmap.org/{z}/{x}/{y}.png"
    QByteArray userAgent;

    QUrl urlFor(const TileId &tile) const;
    bool operator==(const TileSource &) const = default;
};

} // namespace moxil::map
