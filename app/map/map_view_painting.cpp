// Painting of MapView: background, tiles (with parents standing in and fade-in), then the layers.

#include "map/map_view_p.h"

#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <functional>

namespace moxil::map {

namespace {

// Length of a new tile's fade-in: its opacity is the time since arrival divided by this, so 40 ms
// after arrival it draws at 0.4; fadingIn uses the same window after the latest arrival.
constexpr double fadeMs = 100;
// parentDraw tries at most min(z, deepestParent) ancestors, so a tile at zoom 3 looks only three
// levels up.
constexpr int deepestParent = 8; // a parent eight levels up still gives one pixel per child
// Because the picture reaches this far past the view, a pan of up to this many logical pixels in
// any direction still passes covers() and reuses it.
constexpr double pictureMargin = 256; // logical pixels of layer picture beyond each side of the view
// Render hint drawCached uses when it scales a cached image for a frame at another zoom.
constexpr bool smoothWhileZooming = false;
constexpr int maxBands = 4; // workers filling the layer picture at once

} // namespace

// Outside snapshots, tries the cached composite first and returns when that painted the frame;
// otherwise paints background, tiles and then layers directly. Snapshots bypass every cache: tiles
// are drawn at full opacity and smoothed, and layers are painted straight onto the painter.
void MapViewPrivate::paint(QPainter &painter, const QRectF &area, bool snapshot)
{
    bool zooming = false;
    if (!snapshot) {
        // A zoom change since the previous live frame marks a gesture; snapshots leave
        // lastFrameZoom alone so they don't disturb that detection.
        zooming = zoom != lastFrameZoom;
        lastFrameZoom = zoom;
        // With no layers there is nothing to cache, so both images are released and frames come
        // from the tiles alone.
        if (layers.isEmpty()) {
            picture.image = {};
            composite.image = {};
        } else if (q->width() > 0 && q->height() > 0 && paintComposite(painter, area, zooming)) {
            return;
        }
    }
    // The background shows wherever neither a tile nor a cached ancestor is available.
    painter.fillRect(area, background);
    bool fading = false;
    // Tiles are smoothed except on live frames of a zoom gesture.
    if (q->width() > 0 && q->height() > 0)
        drawTiles(painter, tileDraws(area, originWorld0(), snapshot, fading), snapshot || !zooming);
    if (zooming)
        restingRepaint.start(); // the tiles were drawn without smoothing
    // Snapshots paint layers straight onto the target at its exact scale instead of through the
    // cached picture.
    if (snapshot)
        paintLayers(painter, area, originWorld0());
    else if (!layers.isEmpty())
        paintCachedLayers(painter, area, zooming);
    // The guard keeps each frame from restarting a running fade timer.
    if (fading && !snapshot && !fadeTimer.isActive())
        fadeTimer.start();
}

// In dark mode, returns an RGB-inverted copy made once per shown tile and kept beside it; alpha
// stays as is. The reference points into the ShownTile, so it lives as long as that entry.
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

// Returns the store's memory-cached parent, or a null image when it is absent. In dark mode the
// inverted copy is kept in invertedParents by tile id, so a parent is inverted again only after it
// leaves that cache.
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

// Walks up from the direct parent and returns a draw of the first cached ancestor's sub-square
// covering this tile. For tile z5 x13 y6 at k = 2 the parent is z3 x3 y1, and with a 256-pixel
// parent image part is 64 and the source is (64, 128, 64, 64). Zoom-0 tiles run no iterations and
// get nullopt.
std::optional<TileDraw> MapViewPrivate::parentDraw(const TileId &tile, const QRectF &target)
{
    for (int k = 1; k <= std::min(tile.z, deepestParent); ++k) {
        const TileId parent { tile.z - k, tile.x >> k, tile.y >> k };
        const QImage image = parentImage(parent);
        if (image.isNull())
            continue;
        // The sub-square size follows the parent image's own width, whatever tileSize is.
        const double part = double(image.width()) / double(1 << k);
        // The low k bits of x and y give the child's column and row within its ancestor.
        const qint64 mask = (qint64(1) << k) - 1;
        return TileDraw { target, image, QRectF((tile.x & mask) * part, (tile.y & mask) * part, part, part), 1 };
    }
    return std::nullopt;
}

// Lists draws for every tile at tileZoom() whose rounded target touches area, with origin in
// zoom-0 world units. A missing or fading tile gets its ancestor's draw first, so the tile paints
// over it. fading is only ever set to true here; the caller initialises it.
QList<TileDraw> MapViewPrivate::tileDraws(const QRectF &area, const QPointF &origin, bool snapshot, bool &fading)
{
    const int z = tileZoom();
    // World units per tile: with tileSize 256 at z 3 a tile spans 32 zoom-0 units.
    const double perTile = tileSize / std::exp2(z);
    // Logical pixels per zoom-0 unit, the factor between screen and world coordinates throughout.
    const double s = scale();
    const qint64 now = clock.elapsed();
    const qint64 n = qint64(1) << z;
    const QPointF topLeft = origin + area.topLeft() / s;
    const QPointF bottomRight = origin + area.bottomRight() / s;
    // Rows are clamped into 0..n-1 since the map does not repeat vertically.
    const qint64 y0 = std::clamp<qint64>(qint64(std::floor(topLeft.y() / perTile)), 0, n - 1);
    // Stepping just below the bottom edge keeps an edge lying exactly on a boundary from adding
    // the next row: with perTile 32, an edge at 64 gives row 1, not 2.
    const qint64 y1
        = std::clamp<qint64>(qint64(std::floor(std::nextafter(bottomRight.y(), -1e300) / perTile)), 0, n - 1);
    // Columns are not clamped; they wrap when mapped to tile ids, so the map repeats sideways.
    const qint64 x0 = qint64(std::floor(topLeft.x() / perTile));
    const qint64 x1 = std::max(x0, qint64(std::floor(std::nextafter(bottomRight.x(), -1e300) / perTile)));

    QList<TileDraw> draws;
    for (qint64 y = y0; y <= std::max(y0, y1); ++y) {
        // Each edge is rounded from the same expression its neighbour uses, so adjacent tiles meet
        // on whole pixels without gaps or overlaps.
        const double top = std::round((y * perTile - origin.y()) * s);
        const double bottom = std::round(((y + 1) * perTile - origin.y()) * s);
        for (qint64 x = x0; x <= x1; ++x) {
            const double left = std::round((x * perTile - origin.x()) * s);
            const double right = std::round(((x + 1) * perTile - origin.x()) * s);
            const QRectF target(QPointF(left, top), QPointF(right, bottom));
            if (!target.intersects(area))
                continue;
            // Wraps the column into 0..n-1 even for negative x, since % keeps the sign: x = -1
            // with n = 8 gives 7.
            const TileId id { z, ((x % n) + n) % n, y };
            const auto shown = tiles.find(id);
            // Snapshots and missing tiles count as fully opaque; a tile that arrived 40 ms ago
            // gets 0.4.
            const double opacity
                = shown == tiles.end() || snapshot ? 1.0 : std::clamp((now - shown->arrivedMs) / fadeMs, 0.0, 1.0);
            if (shown == tiles.end() || opacity < 1) {
                if (auto parent = parentDraw(id, target))
                    draws.append(*parent);
            }
            if (shown == tiles.end())
                continue;
            fading = fading || opacity < 1;
            const QImage &image = tileImage(*shown);
            draws.append({ target, image, QRectF(image.rect()), opacity });
        }
    }
    return draws;
}

// save and restore keep the hints and the last opacity from leaking into the caller's painter.
void MapViewPrivate::drawTiles(QPainter &painter, const QList<TileDraw> &draws, bool smooth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    for (const TileDraw &draw : draws) {
        painter.setOpacity(draw.opacity);
        painter.drawImage(draw.target, draw.image, draw.source);
    }
    painter.restore();
}

// Checks only the device pixel ratio and layer generation; callers test zoom and coverage
// themselves.
bool MapViewPrivate::pictureCurrent(qreal dpr) const
{
    return !picture.image.isNull() && picture.dpr == dpr && picture.generation == layersGeneration;
}

// Allocates only when the needed size changes, clears to transparent and stamps the zoom, ratio
// and generation it is painted for. The size is the view plus pictureMargin on each side, in
// device pixels: an 800 by 600 view at ratio 2 gives 2624 by 2224.
void MapViewPrivate::renderPicture(qreal dpr)
{
    const double s = scale();
    const QSize size = (QSizeF(q->width() + 2 * pictureMargin, q->height() + 2 * pictureMargin) * dpr).toSize();
    if (picture.image.size() != size)
        picture.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    picture.image.setDevicePixelRatio(dpr);
    picture.image.fill(Qt::transparent);
    // The margin converted to zoom-0 units puts the picture's corner up and left of the view's.
    picture.origin = originWorld0() - QPointF(pictureMargin, pictureMargin) / s;
    picture.zoom = zoom;
    picture.dpr = dpr;
    picture.generation = layersGeneration;
    paintPicture();
}

namespace {

// Draws a cached image whose top-left corner holds zoom-0 world pixel `imageOrigin`, painted at `imageZoom`.
// Unscaled at whole device pixels it is a plain copy; scaled (during a zoom gesture) it is drawn without
// smoothing, which costs a fraction, and the exact frame follows once the gesture rests.
void drawCached(QPainter &painter, const QRectF &area, const QImage &image, const QPointF &imageOrigin,
    double imageZoom, const QPointF &origin, double zoom, qreal dpr)
{
    const double s = std::exp2(zoom);
    painter.save();
    painter.setClipRect(area);
    // At the image's own zoom the position is snapped to whole device pixels: 10.3 logical at
    // ratio 2 becomes 21 device pixels, drawn at 10.5.
    if (imageZoom == zoom) {
        QPointF at = (imageOrigin - origin) * s;
        at = QPointF(std::round(at.x() * dpr), std::round(at.y() * dpr)) / dpr;
        painter.drawImage(at, image);
    } else {
        // The image is drawn at its size times the zoom ratio: from zoom 3 to 3.5 it grows by
        // about 1.41.
        const double ratio = std::exp2(zoom - imageZoom);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smoothWhileZooming);
        painter.drawImage(QRectF((imageOrigin - origin) * s, image.deviceIndependentSize() * ratio), image);
    }
    painter.restore();
}

// Whether a picture painted at `imageZoom` may stand in, scaled, for a frame at `zoom`.
bool coversScaled(const QImage &image, const QPointF &imageOrigin, double imageZoom, const QPointF &origin, double zoom,
    const QSizeF &view)
{
    // Accepts at most one zoom level either way, a ratio of 0.5 to 2, and only if the scaled image
    // still covers the whole view.
    const double ratio = std::exp2(zoom - imageZoom);
    const QRectF target((imageOrigin - origin) * std::exp2(zoom), image.deviceIndependentSize() * ratio);
    return ratio >= 0.5 && ratio <= 2 && target.contains(QRectF(QPointF(0, 0), view));
}

bool covers(const QImage &image, const QPointF &imageOrigin, const QPointF &origin, double zoom, const QSizeF &view)
{
    const QRectF target((imageOrigin - origin) * std::exp2(zoom), image.deviceIndependentSize());
    return target.contains(QRectF(QPointF(0, 0), view));
}

} // namespace

// Draws the layer picture over the tiles already painted: reused when it still covers the view at
// the same zoom, reused scaled during a gesture, and otherwise rendered afresh, for example after
// a pan beyond the margin or a layer change.
void MapViewPrivate::paintCachedLayers(QPainter &painter, const QRectF &area, bool zooming)
{
    const QPointF origin = originWorld0();
    // The ratio comes from the target device, so moving to a screen with another ratio fails
    // pictureCurrent and re-renders.
    const qreal dpr = painter.device()->devicePixelRatioF();
    const QSizeF view = q->size();
    if (pictureCurrent(dpr)) {
        if (picture.zoom == zoom && covers(picture.image, picture.origin, origin, zoom, view)) {
            drawCached(painter, area, picture.image, picture.origin, picture.zoom, origin, zoom, dpr);
            return;
        }
        // During a zoom gesture the last picture is scaled; the exact one is painted once it rests.
        if (zooming && coversScaled(picture.image, picture.origin, picture.zoom, origin, zoom, view)) {
            drawCached(painter, area, picture.image, picture.origin, picture.zoom, origin, zoom, dpr);
            restingRepaint.start();
            return;
        }
    }
    renderPicture(dpr);
    drawCached(painter, area, picture.image, picture.origin, picture.zoom, origin, zoom, dpr);
}

// True within fadeMs of the latest tile arrival.
bool MapViewPrivate::fadingIn() const
{
    return clock.elapsed() - lastArrivalMs < fadeMs;
}

// Paints the frame from one cached image of background, tiles and layer picture and returns true;
// during a fade it returns false so paint draws tiles with their opacity. The composite is reused
// only while both generations and the ratio match, exactly at the same zoom or scaled during a
// gesture; otherwise it is rebuilt.
bool MapViewPrivate::paintComposite(QPainter &painter, const QRectF &area, bool zooming)
{
    // While a tile fades in, the frames are painted from the tiles.
    if (fadingIn())
        return false;
    const QPointF origin = originWorld0();
    const qreal dpr = painter.device()->devicePixelRatioF();
    const QSizeF view = q->size();
    const bool current = !composite.image.isNull() && composite.dpr == dpr && composite.layers == layersGeneration
        && composite.tiles == tilesGeneration;
    if (current && composite.zoom == zoom && covers(composite.image, composite.origin, origin, zoom, view)) {
        drawCached(painter, area, composite.image, composite.origin, composite.zoom, origin, zoom, dpr);
        return true;
    }
    if (current && zooming && coversScaled(composite.image, composite.origin, composite.zoom, origin, zoom, view)) {
        drawCached(painter, area, composite.image, composite.origin, composite.zoom, origin, zoom, dpr);
        restingRepaint.start();
        return true;
    }
    // The composite copies the picture's origin, zoom and size, so the picture is re-rendered
    // first unless it fits the current zoom and view.
    if (!pictureCurrent(dpr) || picture.zoom != zoom || !covers(picture.image, picture.origin, origin, zoom, view))
        renderPicture(dpr);
    renderComposite();
    drawCached(painter, area, composite.image, composite.origin, composite.zoom, origin, zoom, dpr);
    return true;
}

// Rebuilds the composite with the picture's size, origin and zoom, as opaque RGB32 when the
// background has full alpha and premultiplied ARGB otherwise. Tiles come from tileDraws in
// snapshot mode, so no fade opacity applies and its fading result is unused.
void MapViewPrivate::renderComposite()
{
    const QImage::Format format
        = background.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    // Reallocates only on a size or format change; otherwise old pixels stay until overwritten.
    if (composite.image.size() != picture.image.size() || composite.image.format() != format)
        composite.image = QImage(picture.image.size(), format);
    composite.image.setDevicePixelRatio(picture.dpr);
    composite.origin = picture.origin;
    composite.zoom = picture.zoom;
    composite.dpr = picture.dpr;
    composite.layers = picture.generation;
    composite.tiles = tilesGeneration;
    const QRectF area(QPointF(0, 0), composite.image.deviceIndependentSize());
    bool fading = false;
    const QList<TileDraw> draws = tileDraws(area, composite.origin, true, fading);
    // Filled in bands by workers like the layer picture; the draws hold their own images, so the workers
    // read nothing the UI thread changes.
    inBands(composite.image, [this, &draws](QPainter &painter, const QPointF &shift) {
        // Translating by the band's shift lets every band draw in the composite's coordinates.
        painter.translate(-shift);
        // Source mode replaces each band's old pixels, alpha included, instead of blending a
        // translucent background over them.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(
            QRectF(shift, QSizeF(painter.device()->width(), painter.device()->height()) / composite.dpr), background);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        drawTiles(painter, draws, true);
        // The picture shares the composite's origin and size, so it goes on top at 0,0.
        painter.drawImage(QPointF(0, 0), picture.image);
    });
}

// Splits the image's rows into bands, each a QImage over the same buffer, and runs paint on each
// with the band's top as a logical-pixel shift. Bands the pool cannot take are filled on the
// calling thread; the call returns only after every band is done.
void MapViewPrivate::inBands(QImage &image, const std::function<void(QPainter &, const QPointF &)> &paint)
{
    // Workers of the global pool: there the raster engine fills each primitive itself instead of handing
    // every batch of spans to helper threads, which costs far more than the filling for many small
    // primitives. Each band is an image over its own rows, so the workers share nothing they write; the
    // UI thread waits, so nothing else runs meanwhile.
    const int bands = std::clamp(QThread::idealThreadCount(), 1, maxBands);
    const qreal dpr = image.devicePixelRatio();
    auto fill = [&image, &paint, bands, dpr](int band) {
        // Integer split covering every row once: 1000 rows in 3 bands gives tops 0, 333 and 666
        // with 333, 333 and 334 rows. An image with fewer rows than bands yields empty bands,
        // which are skipped.
        const int top = image.height() * band / bands;
        const int rows = image.height() * (band + 1) / bands - top;
        if (rows <= 0)
            return;
        QImage part(image.bits() + qsizetype(top) * image.bytesPerLine(), image.width(), rows, image.bytesPerLine(),
            image.format());
        part.setDevicePixelRatio(dpr);
        QPainter painter(&part);
        paint(painter, QPointF(0, top / dpr));
    };
    QSemaphore done;
    int started = 0;
    for (int band = 0; band < bands; ++band) {
        if (QThreadPool::globalInstance()->tryStart([&fill, &done, band] {
                fill(band);
                done.release();
            }))
            ++started;
        else
            fill(band);
    }
    // Waits for one release per started worker, which also keeps fill and done alive while workers
    // use them.
    done.acquire(started);
}

// Paints each layer in order, its polygons in bands and then its markers over the whole image;
// each inBands call finishes before the markers, so layer order holds.
void MapViewPrivate::paintPicture()
{
    const QRectF area(QPointF(0, 0), picture.image.deviceIndependentSize());
    const double s = scale();
    for (qsizetype l = 0; l < layers.size(); ++l) {
        if (!layers[l].polygons.isEmpty()) {
            // The band's shift, converted from logical pixels to zoom-0 units, moves the origin to
            // the band's top.
            inBands(picture.image, [this, l, s](QPainter &painter, const QPointF &shift) {
                paintPolygons(painter,
                    QRectF(QPointF(0, 0), QSizeF(painter.device()->width(), painter.device()->height()) / picture.dpr),
                    picture.origin + shift / s, l);
            });
        }
        if (!layers[l].markers.isEmpty()) {
            // Marker callbacks stay on the UI thread: they may use anything a widget may.
            QPainter painter(&picture.image);
            paintMarkers(painter, area, picture.origin, l);
        }
    }
}

// Direct painting for snapshots: polygons then markers, layer by layer.
void MapViewPrivate::paintLayers(QPainter &painter, const QRectF &area, const QPointF &origin)
{
    for (qsizetype l = 0; l < layers.size(); ++l) {
        paintPolygons(painter, area, origin, l);
        paintMarkers(painter, area, origin, l);
    }
}

// view0 is the area in zoom-0 units; polygons with no points, nothing visible or bounds outside
// view0 are skipped, and the rest are projected to screen points and drawn.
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
    // These starting values cannot match any bordered polygon, whose border alpha and width are
    // positive, so the first one always sets a pen.
    double penWidth = -1;
    bool penDotted = false;
    bool noPen = false;
    QColor brushColor;
    bool brushSet = false;
    QPolygonF scratch; // screen points of the polygon being drawn, reused
    for (qsizetype i = 0; i < layer.polygons.size(); ++i) {
        const LayerGeometry::Polygon &projected = geom.polygons[i];
        if (projected.points.isEmpty())
            continue;
        const MapPolygon &polygon = layer.polygons[i];
        const bool hasBorder = polygon.borderWidth > 0 && polygon.border.alpha() > 0;
        if (!hasBorder && polygon.fill.alpha() == 0)
            continue;
        // The border reaches past the bounds, so the test widens them by the border width plus one
        // pixel in world units: width 3 at scale 0.5 gives 8.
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
            // A transparent fill becomes NoBrush, so only the border is stroked.
            painter.setBrush(polygon.fill.alpha() > 0 ? QBrush(polygon.fill) : QBrush(Qt::NoBrush));
            brushColor = polygon.fill;
            brushSet = true;
        }
        const qsizetype count = projected.points.size();
        // The reused buffer is resized to this polygon's point count and filled with its screen
        // points.
        scratch.resize(count);
        const QPointF *from = projected.points.constData();
        QPointF *to = scratch.data();
        for (qsizetype k = 0; k < count; ++k)
            to[k] = (from[k] - origin) * s;
        painter.drawPolygon(scratch);
    }
    painter.restore();
}

// Markers without a paint callback or with a non-finite x are skipped. The box puts the anchor, a
// fraction of the size, on the marker's point: anchor 0.5, 1 with size 20 by 30 at 100, 100 gives
// box 90, 70, 20, 30.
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
        // save and restore keep a callback's painter changes from reaching the next marker.
        painter.save();
        marker.paint(painter, box);
        painter.restore();
    }
}

} // namespace moxil::map
