/*
 * Serves the map tiles as PNGs. tile() first rejects coordinates outside the tile scheme. It then
 * looks the tile up in a cache keyed "z/x/y"; on a miss, render() draws the tile and a copy is
 * kept. render() paints a background shaded by the tile's parity, an eight-step grid with a
 * border, the tile's coordinates in the middle and the north-west corner's latitude and longitude
 * at the top left. It then encodes the image as PNG.
 */
#include "tile_renderer.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace moxil::devserver {

namespace {

// The north-west corner of a tile in degrees.
std::pair<double, double> northWest(int z, qint64 x, qint64 y)
{
    // n is 2^z, the number of tiles per side; for example z=1, x=1 gives 1/2*360-180 = 0 degrees
    // of longitude.
    const double n = std::ldexp(1.0, z);
    const double longitude = x / n * 360.0 - 180.0;
    // This is the inverse Web-Mercator projection: y=0 gives atan(sinh(pi)), about 85.0511
    // degrees, the scheme's northern edge, and y=n/2 gives the equator.
    const double latitude = std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * y / n))) * 180.0 / std::numbers::pi;
    return { latitude, longitude };
}

} // namespace

std::optional<QByteArray> TileRenderer::tile(int z, qint64 x, qint64 y)
{
    // Negative or too large coordinates give no tile; with z at most 22, the shift fits easily in
    // qint64.
    if (z < 0 || z > maxZoom || x < 0 || y < 0 || x >= (qint64(1) << z) || y >= (qint64(1) << z))
        return std::nullopt;
    const QString key = QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y);
    if (const QByteArray *cached = m_cache.object(key))
        return *cached;
    const QByteArray png = render(z, x, y);
    // The cache takes ownership of the heap copy; each entry costs 1, so at most 512 tiles are
    // kept and older ones are evicted.
    m_cache.insert(key, new QByteArray(png));
    return png;
}

QByteArray TileRenderer::render(int z, qint64 x, qint64 y)
{
    QImage image(tileSize, tileSize, QImage::Format_RGB32);
    // Neighbouring tiles differ a little in shade, so tile edges read as a checkerboard while panning.
    image.fill((x + y) % 2 == 0 ? QColor(0xF2, 0xEF, 0xE9) : QColor(0xEE, 0xEB, 0xE4));

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(0xDD, 0xD8, 0xCF), 1));
    // With a 256-pixel tile the step is 32, so seven inner lines run each way, at 32 through 224;
    // the edges are left to the border.
    for (int step = tileSize / 8; step < tileSize; step += tileSize / 8) {
        painter.drawLine(step, 0, step, tileSize);
        painter.drawLine(0, step, tileSize, step);
    }
    painter.setPen(QPen(QColor(0xC4, 0xBC, 0xAE), 2));
    painter.drawRect(QRect(0, 0, tileSize, tileSize));

    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QFont font;
    font.setPixelSize(18);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0x9A, 0x91, 0x82));
    painter.drawText(QRect(0, 96, tileSize, 30), Qt::AlignCenter, QStringLiteral("%1 / %2 / %3").arg(z).arg(x).arg(y));

    const auto [latitude, longitude] = northWest(z, x, y);
    font.setPixelSize(11);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRect(6, 4, tileSize - 12, 16), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("%1, %2").arg(latitude, 0, 'f', 4).arg(longitude, 0, 'f', 4));
    painter.end();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace moxil::devserver
