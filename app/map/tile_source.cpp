/*
 * Builds a tile's address by replacing every {z}, {x} and {y} in the template with the tile's
 * zoom, column and row.
 */
#include "map/tile_source.h"

namespace moxil::map {

QUrl TileSource::urlFor(const TileId &tile) const
{
    QString text = urlTemplate;
    text.replace(QLatin1String("{z}"), QString::number(tile.z));
    text.replace(QLatin1String("{x}"), QString::number(tile.x));
    text.replace(QLatin1String("{y}"), QString::number(tile.y));
    return QUrl(text);
}

} // namespace moxil::map
