#pragma once

// Raster map tiles the dev server draws itself, so the map works offline: 256x256 PNGs on the Web-Mercator
// tile scheme, a light paper-like background with a grid, the tile's coordinates and the latitude and
// longitude of its north-west corner. Enough to see the map pan and zoom; no real geography.

#include <QByteArray>
#include <QCache>
#include <QString>

#include <optional>

namespace moxil::devserver {

class TileRenderer {
public:
    static constexpr int tileSize = 256;
    static constexpr int maxZoom = 22;

    // The PNG of tile z/x/y, or absent when the coordinates are outside the scheme (x or y beyond 2^z - 1).
    std::optional<QByteArray> tile(int z, qint64 x, qint64 y);

    // Draws one tile; needs a QGuiApplication for the text.
    static QByteArray render(int z, qint64 x, qint64 y);

private:
    QCache<QString, QByteArray> m_cache { 512 };
};

} // namespace moxil::devserver
