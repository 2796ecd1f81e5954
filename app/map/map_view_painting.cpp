// Painting of MapView: background, tiles (with parents standing in and fade-in), then the layers.

#include "map/map_view_p.h"

#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace moxil::map {

namespace {

constexpr double fadeMs = 100;
constexpr int deepestParent = 8; // a parent eight levels up still gives one pixel per child
constexpr double pictureMargin = 256; // logical pixels of layer picture beyond each side of the view

} // namespace

void MapViewPrivate::paint(QPainter &painter, const QRectF &area, bool snapshot)
{
    painter.fillRect(area, background);
    bool fading = false;
    if (q->width() > 0 && q->height() > 0)
        paintTiles(painter, area, snapshot, fading);
    if (snapshot)
        paintLayers(painter, area, originWorld0());
    else
        paintCachedLayers(painter, area);
    if (fading && !snapshot && !fadeTimer.isActive())
        fadeTimer.start();
}

const QImage &MapViewPrivate::tileImage(ShownTile &shown)
{
    if (!dark)
        return shown.image;
    if (shown.inverted.isNull()) {
        shown.inverted = shown.image.copy();
        shown.inverted.invertPixels(QImage::InvertRgb);
    }
    return shown.inverted;
}

QImage MapViewPrivate::parentImage(const TileId &parent)
{
    const QImage image = store->cached(parent);
    if (image.isNull() || !dark)
        return image;
    if (const QImage *inverted = invertedParents.object(parent))
        return *inverted;
    auto *inverted = new QImage(image.copy());
    inverted->invertPixels(QImage::InvertRgb);
    invertedParents.insert(parent, inverted);
    return *inverted;
}

bool MapViewPrivate::paintParent(QPainter &painter, const TileId &tile, const QRectF &target)
{
    for (int k = 1; k <= std::min(tile.z, deepestParent); ++k) {
        const TileId parent { tile.z - k, tile.x >> k, tile.y >> k };
        const QImage image = parentImage(parent);
        if (image.isNull())
            continue;
        const double part = double(image.width()) / double(1 << k);
        const qint64 mask = (qint64(1) << k) - 1;
        const QRectF source((tile.x & mask) * part, (tile.y & mask) * part, part, part);
        painter.drawImage(target, image, source);
        return true;
    }
    return false;
}

void MapViewPrivate::paintTiles(QPainter &painter, const QRectF &area, bool snapshot, bool &fading)
{
    const int z = tileZoom();
    const QRect range = visibleTileRange();
    const double perTile = tileSize / std::exp2(z);
    const double s = scale();
    const QPointF origin = originWorld0();
    const qint64 now = clock.elapsed();
    const qint64 n = qint64(1) << z;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (qint64 y = range.top(); y <= range.bottom(); ++y) {
        const double top = std::round((y * perTile - origin.y()) * s);
        const double bottom = std::round(((y + 1) * perTile - origin.y()) * s);
        for (qint64 x = range.left(); x <= range.right(); ++x) {
            const double left = std::round((x * perTile - origin.x()) * s);
            const double right = std::round(((x + 1) * perTile - origin.x()) * s);
            const QRectF target(QPointF(left, top), QPointF(right, bottom));
            if (!target.intersects(area))
                continue;
            const TileId id { z, ((x % n) + n) % n, y };
            const auto shown = tiles.find(id);
            if (shown == tiles.end()) {
                paintParent(painter, id, target);
                continue;
            }
            const double opacity = snapshot ? 1.0 : std::clamp((now - shown->arrivedMs) / fadeMs, 0.0, 1.0);
            if (opacity < 1) {
                fading = true;
                paintParent(painter, id, target);
                painter.setOpacity(opacity);
            }
            painter.drawImage(target, tileImage(*shown));
            if (opacity < 1)
                painter.setOpacity(1);
        }
    }
    painter.restore();
}

void MapViewPrivate::paintCachedLayers(QPainter &painter, const QRectF &area)
{
    if (layers.isEmpty()) {
        picture.image = {};
        return;
    }
    const bool zooming = zoom != lastFrameZoom;
    lastFrameZoom = zoom;
    const double s = scale();
    const QPointF origin = originWorld0();
    const qreal dpr = painter.device()->devicePixelRatioF();
    const QRectF view(0, 0, q->width(), q->height());
    auto pictureRect = [&] { return QRectF((picture.origin - origin) * s, picture.image.deviceIndependentSize()); };
    const bool usable = !picture.image.isNull() && picture.zoom == zoom && picture.dpr == dpr
        && picture.generation == layersGeneration && pictureRect().contains(view);
    if (!usable && zooming && !picture.image.isNull() && picture.dpr == dpr && picture.generation == layersGeneration) {
        // During a zoom gesture the last picture is scaled; the exact one is painted once it rests.
        const double ratio = std::exp2(zoom - picture.zoom);
        const QRectF target((picture.origin - origin) * s, picture.image.deviceIndependentSize() * ratio);
        if (ratio >= 0.5 && ratio <= 2 && target.contains(view)) {
            painter.save();
            painter.setClipRect(area);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(target, picture.image);
            painter.restore();
            restingRepaint.start();
            return;
        }
    }
    if (!usable) {
        // While the zoom changes from frame to frame a margin would never be used.
        const double margin = zooming ? 0 : pictureMargin;
        const QSize size = (QSizeF(q->width() + 2 * margin, q->height() + 2 * margin) * dpr).toSize();
        if (picture.image.size() != size)
            picture.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        picture.image.setDevicePixelRatio(dpr);
        picture.image.fill(Qt::transparent);
        picture.origin = origin - QPointF(margin, margin) / s;
        picture.zoom = zoom;
        picture.dpr = dpr;
        picture.generation = layersGeneration;
        paintPicture();
    }
    // Whole device pixels keep the blit a plain copy.
    QPointF at = (picture.origin - origin) * s;
    at = QPointF(std::round(at.x() * dpr), std::round(at.y() * dpr)) / dpr;
    painter.save();
    painter.setClipRect(area);
    painter.drawImage(at, picture.image);
    painter.restore();
}

void MapViewPrivate::paintPicture()
{
    const QRectF area(QPointF(0, 0), picture.image.deviceIndependentSize());
    for (qsizetype l = 0; l < layers.size(); ++l) {
        if (!layers[l].polygons.isEmpty()) {
            // Filling from a worker of the global pool: there the raster engine fills each primitive
            // itself instead of handing every batch of spans to helper threads, which costs far more
            // than the filling for many small polygons. The UI thread waits, so nothing else runs.
            auto fill = [this, l, &area] {
                QPainter painter(&picture.image);
                paintPolygons(painter, area, picture.origin, l);
            };
            QSemaphore done;
            if (QThreadPool::globalInstance()->tryStart([&] {
                    fill();
                    done.release();
                }))
                done.acquire();
            else
                fill();
        }
        if (!layers[l].markers.isEmpty()) {
            // Marker callbacks stay on the UI thread: they may use anything a widget may.
            QPainter painter(&picture.image);
            paintMarkers(painter, area, picture.origin, l);
        }
    }
}

void MapViewPrivate::paintLayers(QPainter &painter, const QRectF &area, const QPointF &origin)
{
    for (qsizetype l = 0; l < layers.size(); ++l) {
        paintPolygons(painter, area, origin, l);
        paintMarkers(painter, area, origin, l);
    }
}

void MapViewPrivate::paintPolygons(QPainter &painter, const QRectF &area, const QPointF &origin, qsizetype l)
{
    const MapLayer &layer = layers[l];
    const LayerGeometry &geom = geometry[l];
    const double s = scale();
    const QRectF view0(origin + area.topLeft() / s, area.size() / s);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The pen and brush change only when the next polygon needs another one.
    QColor penColor = Qt::transparent;
    double penWidth = -1;
    bool penDotted = false;
    bool noPen = false;
    QColor brushColor;
    bool brushSet = false;
    for (qsizetype i = 0; i < layer.polygons.size(); ++i) {
        const LayerGeometry::Polygon &projected = geom.polygons[i];
        if (projected.points.isEmpty())
            continue;
        const MapPolygon &polygon = layer.polygons[i];
        const bool hasBorder = polygon.borderWidth > 0 && polygon.border.alpha() > 0;
        if (!hasBorder && polygon.fill.alpha() == 0)
            continue;
        const double margin = (polygon.borderWidth + 1) / s;
        if (!projected.bounds.adjusted(-margin, -margin, margin, margin).intersects(view0))
            continue;
        if (!hasBorder) {
            if (!noPen) {
                painter.setPen(Qt::NoPen);
                noPen = true;
            }
        } else if (noPen || penColor != polygon.border || penWidth != polygon.borderWidth
            || penDotted != polygon.dotted) {
            QPen pen(polygon.border, polygon.borderWidth, polygon.dotted ? Qt::DotLine : Qt::SolidLine);
            pen.setJoinStyle(Qt::MiterJoin);
            painter.setPen(pen);
            noPen = false;
            penColor = polygon.border;
            penWidth = polygon.borderWidth;
            penDotted = polygon.dotted;
        }
        if (!brushSet || brushColor != polygon.fill) {
            painter.setBrush(polygon.fill.alpha() > 0 ? QBrush(polygon.fill) : QBrush(Qt::NoBrush));
            brushColor = polygon.fill;
            brushSet = true;
        }
        const qsizetype count = projected.points.size();
        scratch.resize(count);
        const QPointF *from = projected.points.constData();
        QPointF *to = scratch.data();
        for (qsizetype k = 0; k < count; ++k)
            to[k] = (from[k] - origin) * s;
        painter.drawPolygon(scratch);
    }
    painter.restore();
}

void MapViewPrivate::paintMarkers(QPainter &painter, const QRectF &area, const QPointF &origin, qsizetype l)
{
    const MapLayer &layer = layers[l];
    const LayerGeometry &geom = geometry[l];
    const double s = scale();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (qsizetype m = 0; m < layer.markers.size(); ++m) {
        const MapMarker &marker = layer.markers[m];
        const QPointF world = geom.markers[m];
        if (!marker.paint || !std::isfinite(world.x()))
            continue;
        const QPointF at = (world - origin) * s;
        const QRectF box(at.x() - marker.anchor.x() * marker.size.width(),
            at.y() - marker.anchor.y() * marker.size.height(), marker.size.width(), marker.size.height());
        if (!box.intersects(area))
            continue;
        painter.save();
        marker.paint(painter, box);
        painter.restore();
    }
}

} // namespace moxil::map
