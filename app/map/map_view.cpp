/*
 * Runs the map widget. MapView is the public face; MapViewPrivate holds the camera (centre and
 * fractional zoom), the shown tiles, the layers with their projected geometry, and the timers and
 * fling animation. Camera changes go through setCamera, which normalises the values, recomputes
 * the wanted tiles with updateTiles and emits cameraChanged. The TileStore delivers tiles through
 * tileReady into tileArrived. Arrivals, failures and camera changes queue a settle check, which
 * emits tilesSettled once no visible tile is pending. Painting for both the screen and renderImage
 * goes through MapViewPrivate::paint.
 */
#include "map/map_view.h"

#include "map/map_view_p.h"

#include <QBuffer>
#include <QLoggingCategory>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcMapView, "moxil.map.view", QtInfoMsg)

namespace moxil::map {

namespace {

// Stands in for the projected position of a marker that cannot be placed, so the geometry list
// keeps one entry per marker and markerBox can index both lists alike.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

bool finite(const LatLng &p)
{
    return std::isfinite(p.latitude) && std::isfinite(p.longitude);
}

} // namespace

MapViewPrivate::MapViewPrivate(MapView *view, const TileSource &source)
    : q(view)
    , store(TileStore::forSource(source))
{
    // The fade timer fires once after 16 ms and repaints. The resting repaint fires 120 ms after
    // it is started and lets the next frame paint the layers at the exact zoom.
    clock.start();
    fadeTimer.setSingleShot(true);
    fadeTimer.setInterval(16);
    restingRepaint.setSingleShot(true);
    restingRepaint.setInterval(120);
    pendingTapTimer.setSingleShot(true);
}

// ---- camera

double MapViewPrivate::scale() const
{
    // Screen pixels per zoom-0 world pixel: 1 at zoom 0, 4 at zoom 2, about 2.83 at zoom 1.5.
    return std::exp2(zoom);
}

QPointF MapViewPrivate::originWorld0() const
{
    const double s = scale();
    // Gives the zoom-0 world pixel at the widget's top-left corner. Example: centre (0, 0) at zoom
    // 1 in a 512 by 512 widget projects to (128, 128); less 128 each way, that gives (0, 0).
    return mercator::project(centre, 0) - QPointF(q->width() / 2.0 / s, q->height() / 2.0 / s);
}

QPointF MapViewPrivate::toScreen(const QPointF &world0) const
{
    // toScreen and toWorld0 are inverses for the current camera, and both re-read the widget size
    // through originWorld0.
    return (world0 - originWorld0()) * scale();
}

QPointF MapViewPrivate::toWorld0(const QPointF &screen) const
{
    return originWorld0() + screen / scale();
}

bool MapViewPrivate::setCamera(LatLng newCentre, double newZoom, CameraChangeCause cause)
{
    // NaN or infinite input is dropped whole: the camera stays unchanged and nothing is emitted.
    if (!finite(newCentre) || !std::isfinite(newZoom)) {
        qCWarning(lcMapView) << "ignored a camera outside the world:" << newCentre.latitude << newCentre.longitude
                             << newZoom;
        return false;
    }
    newZoom = std::clamp(newZoom, minZoom, maxZoom);
    newCentre.latitude = std::clamp(newCentre.latitude, -maxLatitude, maxLatitude);
    // std::remainder brings the longitude into -180..180 (190 becomes -170), and 180 itself is
    // moved to -180, so both names of the antimeridian compare equal.
    newCentre.longitude = std::remainder(newCentre.longitude, 360.0);
    if (newCentre.longitude >= 180)
        newCentre.longitude -= 360;
    // Returning false for an unchanged camera keeps repeated moves from emitting cameraChanged or
    // requesting tiles again.
    if (newCentre == centre && newZoom == zoom)
        return false;
    centre = newCentre;
    zoom = newZoom;
    // A moved camera may show new tiles, so the next settled state is reported again.
    settledReported = false;
    updateTiles();
    q->update();
    emit q->cameraChanged(cause);
    return true;
}

void MapViewPrivate::zoomAround(const QPointF &screenPoint, double newZoom, CameraChangeCause cause)
{
    // Clamped here as well as in setCamera, so the centre is computed for the zoom that is
    // actually used.
    newZoom = std::clamp(newZoom, minZoom, maxZoom);
    const QPointF anchor = toWorld0(screenPoint);
    const double s = std::exp2(newZoom);
    const QPointF fromCentre = screenPoint - QPointF(q->width() / 2.0, q->height() / 2.0);
    // Keeps the world point under screenPoint fixed: the new centre is that point less its screen
    // offset from the widget centre, divided by the new scale.
    setCamera(mercator::unproject(anchor - fromCentre / s, 0), newZoom, cause);
}

void MapViewPrivate::panBy(const QPointF &screenDelta, CameraChangeCause cause)
{
    // A positive delta, as when dragging the content right, moves the centre west by the delta
    // divided by the scale.
    const QPointF centreWorld = mercator::project(centre, 0) - screenDelta / scale();
    setCamera(mercator::unproject(centreWorld, 0), zoom, cause);
}

void MapViewPrivate::stopFling()
{
    fling.stop();
}

// ---- tiles

int MapViewPrivate::tileZoom() const
{
    // Tiles are loaded at the rounded zoom, capped at level 19: zoom 2.4 uses level 2, zoom 2.5
    // uses level 3, and zoom 21 uses level 19.
    return std::clamp(int(std::lround(zoom)), 0, maxNativeZoom);
}

QRect MapViewPrivate::visibleTileRange() const
{
    const int z = tileZoom();
    const double perTile = tileSize / std::exp2(z); // zoom-0 world pixels per tile
    const QPointF topLeft = originWorld0();
    const QPointF bottomRight = toWorld0(QPointF(q->width(), q->height()));
    const qint64 last = (qint64(1) << z) - 1;
    // Columns are left unclamped, even negative or past the last, because wrapped() folds them
    // around the world later; rows are clamped to the world.
    const qint64 x0 = qint64(std::floor(topLeft.x() / perTile));
    // nextafter makes the right and bottom edges exclusive. At level 1 a tile spans 128 zoom-0
    // pixels, so a right edge at exactly 256 falls in column 1, not 2.
    const qint64 x1 = qint64(std::floor(std::nextafter(bottomRight.x(), -1e300) / perTile));
    const qint64 y0 = std::clamp<qint64>(qint64(std::floor(topLeft.y() / perTile)), 0, last);
    const qint64 y1
        = std::clamp<qint64>(qint64(std::floor(std::nextafter(bottomRight.y(), -1e300) / perTile)), 0, last);
    return QRect(QPoint(int(x0), int(y0)), QPoint(int(std::max(x0, x1)), int(std::max(y0, y1))));
}

TileId MapViewPrivate::wrapped(int z, qint64 x, qint64 y) const
{
    const qint64 n = qint64(1) << z;
    // A modulo that never goes negative: at level 2, column -1 wraps to 3 and column 5 to 1; rows
    // pass through unchanged.
    return { z, ((x % n) + n) % n, y };
}

void MapViewPrivate::updateTiles()
{
    // Before the widget has a size there is nothing to request; resizeEvent calls this again once
    // it has one.
    if (q->width() <= 0 || q->height() <= 0)
        return;
    const int z = tileZoom();
    const QRect visible = visibleTileRange();
    const qint64 last = (qint64(1) << z) - 1;
    auto clampRows = [last](QRect r) {
        r.setTop(int(std::max<qint64>(r.top(), 0)));
        r.setBottom(int(std::min<qint64>(r.bottom(), last)));
        return r;
    };
    // Tiles are requested for the visible range plus one tile around it, and kept for two tiles
    // around it, so small pans reuse them.
    const QRect wanted = clampRows(visible.adjusted(-1, -1, 1, 1));
    // An unchanged level and range skips the request but still checks whether the view has
    // settled.
    if (z == shownTileZoom && wanted == wantedRange) {
        queueSettleCheck();
        return;
    }
    const QRect kept = clampRows(visible.adjusted(-2, -2, 2, 2));
    shownTileZoom = z;
    wantedRange = wanted;

    // Drop tiles of other zooms and those beyond the kept range (columns wrap around the world).
    const qint64 n = last + 1;
    QSet<TileId> keep;
    for (int y = kept.top(); y <= kept.bottom(); ++y)
        for (qint64 x = kept.left(); x <= kept.right() && x - kept.left() < n; ++x)
            keep.insert(wrapped(z, x, y));
    for (auto it = tiles.begin(); it != tiles.end();)
        it = keep.contains(it.key()) ? std::next(it) : tiles.erase(it);

    // Wanted tiles, nearest to the centre first; those already in memory show at once.
    QList<TileId> list;
    QSet<TileId> seen;
    // The middle of the visible range in tile units. Tile centres sit at x + 0.5, and their
    // squared distance from this point orders the requests.
    const QPointF middle = QPointF(visible.left() + visible.right() + 1, visible.top() + visible.bottom() + 1) / 2;
    QList<std::pair<double, TileId>> ordered;
    for (int y = wanted.top(); y <= wanted.bottom(); ++y) {
        for (qint64 x = wanted.left(); x <= wanted.right(); ++x) {
            const TileId id = wrapped(z, x, y);
            // A range wider than the world reaches the same wrapped tile more than once; only its
            // first visit counts.
            if (seen.contains(id))
                continue;
            seen.insert(id);
            const double dx = x + 0.5 - middle.x();
            const double dy = y + 0.5 - middle.y();
            ordered.append({ dx * dx + dy * dy, id });
            if (!tiles.contains(id)) {
                const QImage image = store->cached(id);
                if (!image.isNull()) {
                    // A tile the store already holds is shown at once. It is stamped -1000 rather
                    // than with the clock time that arrivals get.
                    tiles.insert(id, ShownTile { image, {}, -1000 });
                    ++tilesGeneration;
                }
            }
        }
    }
    // The stable sort keeps tiles at equal distance in row-by-row order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    list.reserve(ordered.size());
    for (const auto &entry : ordered)
        list.append(entry.second);
    // The list is given per client, so the store knows which tiles this view needs, nearest first.
    store->setWanted(q, list);
    queueSettleCheck();
}

void MapViewPrivate::tileArrived(const TileId &tile, const QImage &image)
{
    // A tile that arrives after the camera moved to another level or range is dropped, so late
    // answers cannot put tiles back on screen.
    if (tile.z != shownTileZoom || tile.y < wantedRange.top() || tile.y > wantedRange.bottom())
        return;
    bool inRange = false;
    // Columns are compared after wrapping, because the wanted range may hold negative or
    // out-of-world columns.
    for (qint64 x = wantedRange.left(); x <= wantedRange.right() && !inRange; ++x)
        inRange = wrapped(tile.z, x, tile.y) == tile;
    if (!inRange)
        return;
    tiles.insert(tile, ShownTile { image, {}, clock.elapsed() });
    ++tilesGeneration;
    lastArrivalMs = clock.elapsed();
    q->update();
    queueSettleCheck();
}

void MapViewPrivate::countVisible(int &pending, int &failed) const
{
    pending = 0;
    failed = 0;
    // shownTileZoom stays negative until updateTiles has run once with a size; until then nothing
    // is counted.
    if (q->width() <= 0 || q->height() <= 0 || shownTileZoom < 0)
        return;
    const int z = tileZoom();
    const QRect visible = visibleTileRange();
    QSet<TileId> seen;
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        for (qint64 x = visible.left(); x <= visible.right(); ++x) {
            const TileId id = wrapped(z, x, y);
            if (seen.contains(id) || tiles.contains(id))
                continue;
            seen.insert(id);
            // A tile counts as failed only while the store is not loading it again. Any other
            // visible tile that is not shown counts as pending.
            if (store->hasFailed(id) && !store->isLoading(id))
                ++failed;
            else
                ++pending;
        }
    }
}

void MapViewPrivate::queueSettleCheck()
{
    // Any number of calls within one turn of the event loop produce one queued check, which runs
    // after the current handler and so sees its final state.
    if (settleCheckQueued)
        return;
    settleCheckQueued = true;
    QMetaObject::invokeMethod(
        q,
        [this] {
            settleCheckQueued = false;
            checkSettled();
        },
        Qt::QueuedConnection);
}

void MapViewPrivate::checkSettled()
{
    if (q->width() <= 0 || q->height() <= 0 || shownTileZoom < 0)
        return;
    int pending = 0;
    int failed = 0;
    countVisible(pending, failed);
    // Nothing is reported while a visible tile is pending. A settled state is reported once, and
    // again only if its failure count changes or a camera change or resize clears settledReported.
    if (pending > 0 || (settledReported && failed == settledFailed))
        return;
    settledReported = true;
    settledFailed = failed;
    emit q->tilesSettled(failed);
}

// ---- layers

LayerGeometry MapViewPrivate::geometryOf(const MapLayer &layer)
{
    LayerGeometry geometry;
    geometry.polygons.reserve(layer.polygons.size());
    for (const MapPolygon &polygon : layer.polygons) {
        LayerGeometry::Polygon projected;
        // A polygon needs at least three finite vertices. A skipped polygon still gets an empty
        // entry, so polygon indexes in the geometry match the layer's.
        const bool usable = polygon.ring.size() >= 3 && std::all_of(polygon.ring.begin(), polygon.ring.end(), finite);
        // An empty ring is skipped without a warning.
        if (!usable && !polygon.ring.isEmpty())
            qCWarning(lcMapView) << "layer" << layer.key << "has a polygon that cannot be drawn; skipped";
        if (usable) {
            projected.points.reserve(polygon.ring.size());
            for (const LatLng &p : polygon.ring)
                projected.points.append(mercator::project(p, 0));
            projected.bounds = projected.points.boundingRect();
        }
        geometry.polygons.append(std::move(projected));
    }
    geometry.markers.reserve(layer.markers.size());
    for (const MapMarker &marker : layer.markers) {
        if (!finite(marker.position)) {
            qCWarning(lcMapView) << "layer" << layer.key << "has marker" << marker.key << "outside the world; skipped";
            geometry.markers.append(QPointF(nan, nan));
            continue;
        }
        geometry.markers.append(mercator::project(marker.position, 0));
    }
    return geometry;
}

std::optional<QRectF> MapViewPrivate::markerBox(int layerIndex, int markerIndex) const
{
    const MapMarker &marker = layers[layerIndex].markers[markerIndex];
    const QPointF world = geometry[layerIndex].markers[markerIndex];
    // A marker skipped by geometryOf has no box.
    if (!std::isfinite(world.x()))
        return std::nullopt;
    const QPointF at = toScreen(world);
    const QSizeF size = marker.size;
    // The anchor fraction of the box sits on the position. Example: a 20 by 30 marker anchored at
    // (0.5, 1.0) and placed at screen point (100, 200) gets the box (90, 170, 20, 30).
    return QRectF(at.x() - marker.anchor.x() * size.width(), at.y() - marker.anchor.y() * size.height(), size.width(),
        size.height());
}

// ---- MapView

MapView::MapView(const TileSource &source, QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<MapViewPrivate>(this, source))
{
    setObjectName(QStringLiteral("mapView"));
    // Tells Qt the widget paints every pixel of its area, so Qt does not clear the background
    // before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    // The store's signals are received in this widget's context, so the connections end when the
    // widget is destroyed.
    connect(d->store.get(), &TileStore::tileReady, this,
        [this](const TileId &tile, const QImage &image) { d->tileArrived(tile, image); });
    connect(d->store.get(), &TileStore::tileFailed, this, [this](const TileId &) { d->queueSettleCheck(); });
    connect(&d->fadeTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(&d->pendingTapTimer, &QTimer::timeout, this, [this] { d->deliverPendingTap(); });
    connect(&d->restingRepaint, &QTimer::timeout, this, [this] {
        d->lastFrameZoom = d->zoom; // the gesture rests: the next frame paints the layers exactly
        update();
    });
    d->fling.setEasingCurve(QEasingCurve::OutQuad);
    connect(&d->fling, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // The animation value scales flingDistance, a screen distance; dividing by the scale turns
        // it into zoom-0 world pixels measured from where the fling started.
        const QPointF world = d->flingStartWorld0 - d->flingDistance * value.toDouble() / d->scale();
        d->setCamera(mercator::unproject(world, 0), d->zoom, CameraChangeCause::fling);
    });
}

MapView::~MapView()
{
    // The fling is stopped first, so no animation step reaches setCamera during destruction; then
    // the view releases itself from the store.
    d->fling.stop();
    d->store->releaseClient(this);
}

LatLng MapView::centre() const
{
    return d->centre;
}

double MapView::zoom() const
{
    return d->zoom;
}

void MapView::moveTo(const LatLng &centre, double zoom, CameraChangeCause cause)
{
    // A move caused by the fling must not stop it. Any other move ends a running fling and, like
    // every move, cancels a fit waiting for the first layout.
    if (cause != CameraChangeCause::fling)
        d->stopFling();
    d->pendingFit.reset();
    d->setCamera(centre, zoom, cause);
}

void MapView::fitBounds(
    const LatLngBounds &bounds, const QMarginsF &margin, std::optional<double> maxZoom, CameraChangeCause cause)
{
    // Non-finite corners are refused before they can reach the camera or the pending fit.
    if (!finite(bounds.southWest) || !finite(bounds.northEast)) {
        qCWarning(lcMapView) << "ignored bounds outside the world";
        return;
    }
    d->stopFling();
    // Until the view is laid out its size is a placeholder: fit again once the real size is known.
    if (!d->readyEmitted)
        d->pendingFit = MapViewPrivate::PendingFit { bounds, margin, maxZoom, cause };
    else
        d->pendingFit.reset();
    // A view without a size cannot choose a zoom, so only the centre moves; a stored pending fit
    // applies the whole fit once the view is laid out.
    if (width() <= 0 || height() <= 0) {
        d->setCamera(bounds.centre(), d->zoom, cause);
        return;
    }
    const mercator::Fit fit = mercator::fitBounds(bounds, QSizeF(size()), margin);
    double zoom = fit.zoom;
    if (maxZoom)
        zoom = std::min(zoom, *maxZoom);
    // Without a cap, the centre from mercator::fitBounds already accounts for the margins.
    if (zoom == fit.zoom) {
        d->setCamera(fit.centre, zoom, cause);
        return;
    }
    // A capped zoom keeps the box centred in the area inside the margin.
    const double s = std::exp2(zoom);
    const QPointF shift((margin.right() - margin.left()) / 2, (margin.bottom() - margin.top()) / 2);
    const QPointF middle = (mercator::project(bounds.southWest, 0) + mercator::project(bounds.northEast, 0)) / 2;
    // Applies the same margin shift as mercator::fitBounds, scaled by the capped zoom. Example:
    // margins of 0 on the left and 100 on the right put the centre 50 screen pixels east of the
    // box's middle.
    d->setCamera(mercator::unproject(middle + shift / s, 0), zoom, cause);
}

LatLngBounds MapView::visibleBounds() const
{
    const LatLng topLeft = toLatLng(QPointF(0, 0));
    const LatLng bottomRight = toLatLng(QPointF(width(), height()));
    // Example: 512 pixels wide at zoom 1 gives 512 / 2 / 256 * 180 = 180, so the whole width of
    // the world is visible.
    const double halfSpan = width() / d->scale() / tileSize * 180; // half the visible longitudes
    // Latitudes come from the corners, which unproject clamps to the world.
    if (halfSpan >= 180)
        return { { bottomRight.latitude, -180 }, { topLeft.latitude, 180 } };
    // A view across the antimeridian reports the part on the centre's side of it: requests built from the
    // bounds take longitudes within -180..180 and a west edge below the east edge.
    return { { bottomRight.latitude, std::max(-180.0, d->centre.longitude - halfSpan) },
        { topLeft.latitude, std::min(180.0, d->centre.longitude + halfSpan) } };
}

QPointF MapView::toScreen(const LatLng &position) const
{
    return d->toScreen(mercator::project(position, 0));
}

LatLng MapView::toLatLng(const QPointF &screenPosition) const
{
    return mercator::unproject(d->toWorld0(screenPosition), 0);
}

void MapView::setZoomLimits(double minZoom, double maxZoom)
{
    if (!std::isfinite(minZoom) || !std::isfinite(maxZoom))
        return;
    // The minimum is at least 0 and the maximum at least the minimum, so limits (5, 3) become 3
    // and 3; non-finite limits are ignored.
    d->minZoom = std::max(0.0, std::min(minZoom, maxZoom));
    d->maxZoom = std::max(d->minZoom, maxZoom);
    // Reapplying the camera clamps the zoom into the new limits, and emits cameraChanged only if
    // the zoom moved.
    d->setCamera(d->centre, d->zoom, CameraChangeCause::code);
}

double MapView::minZoom() const
{
    return d->minZoom;
}

double MapView::maxZoom() const
{
    return d->maxZoom;
}

void MapView::setInteractive(bool interactive)
{
    d->interactive = interactive;
    // Turning interaction off also ends a fling in progress.
    if (!interactive)
        d->stopFling();
}

bool MapView::isInteractive() const
{
    return d->interactive;
}

void MapView::setDarkTiles(bool dark)
{
    if (d->dark == dark)
        return;
    d->dark = dark;
    // A change in how tiles look advances tilesGeneration, as a tile arrival does, before
    // repainting.
    ++d->tilesGeneration;
    update();
}

bool MapView::darkTiles() const
{
    return d->dark;
}

void MapView::setBackgroundColor(const QColor &color)
{
    // An invalid colour falls back to light grey.
    d->background = color.isValid() ? color : QColor(0xE0, 0xE0, 0xE0);
    ++d->tilesGeneration;
    update();
}

void MapView::setLayer(MapLayer layer)
{
    // A layer whose key is already present is replaced, and its geometry sits at the same index in
    // the parallel list.
    LayerGeometry geometry = MapViewPrivate::geometryOf(layer);
    for (qsizetype i = 0; i < d->layers.size(); ++i) {
        if (d->layers[i].key == layer.key) {
            d->layers.removeAt(i);
            d->geometry.removeAt(i);
            break;
        }
    }
    // After every layer of the same z: a layer set later paints above.
    const auto at = std::upper_bound(
        d->layers.begin(), d->layers.end(), layer.z, [](int z, const MapLayer &other) { return z < other.z; });
    // upper_bound gives the index after the last layer whose z is not above the new one. Example:
    // for layers with z 0, 1, 1, 3, a new layer with z 1 goes in at index 3.
    const qsizetype index = at - d->layers.begin();
    d->layers.insert(index, std::move(layer));
    d->geometry.insert(index, std::move(geometry));
    ++d->layersGeneration;
    update();
}

// Only the first layer with the key is removed; an unknown key changes nothing and triggers no
// repaint.
void MapView::removeLayer(const QString &key)
{
    for (qsizetype i = 0; i < d->layers.size(); ++i) {
        if (d->layers[i].key == key) {
            d->layers.removeAt(i);
            d->geometry.removeAt(i);
            ++d->layersGeneration;
            update();
            return;
        }
    }
}

const QList<MapLayer> &MapView::layers() const
{
    return d->layers;
}

std::optional<QRectF> MapView::markerRect(const QString &layerKey, const QString &markerKey) const
{
    // Uses the first layer with the key and its first marker with the key. The box is absent when
    // either is missing or the marker could not be placed.
    for (qsizetype l = 0; l < d->layers.size(); ++l) {
        if (d->layers[l].key != layerKey)
            continue;
        const QList<MapMarker> &markers = d->layers[l].markers;
        for (qsizetype m = 0; m < markers.size(); ++m)
            if (markers[m].key == markerKey)
                return d->markerBox(int(l), int(m));
    }
    return std::nullopt;
}

std::optional<MapTap> MapView::hitTest(const QPointF &screenPosition) const
{
    // The highest layer is tried first and, within it, the last marker first. Untappable markers
    // and markers without a box are passed over.
    for (qsizetype l = d->layers.size() - 1; l >= 0; --l) {
        const QList<MapMarker> &markers = d->layers[l].markers;
        for (qsizetype m = markers.size() - 1; m >= 0; --m) {
            if (!markers[m].tappable)
                continue;
            const std::optional<QRectF> box = d->markerBox(int(l), int(m));
            if (box && box->contains(screenPosition))
                return MapTap { toLatLng(screenPosition), screenPosition, d->layers[l].key, markers[m].key };
        }
    }
    return std::nullopt;
}

bool MapView::visibleTilesSettled() const
{
    int pending = 0;
    int failed = 0;
    d->countVisible(pending, failed);
    // Stays false until the view has a size and tiles have been requested once, even when nothing
    // is pending.
    return width() > 0 && height() > 0 && d->shownTileZoom >= 0 && pending == 0;
}

bool MapView::isAnimating() const
{
    return d->fadingIn() || d->fadeTimer.isActive() || d->restingRepaint.isActive();
}

int MapView::visibleTilesFailed() const
{
    int pending = 0;
    int failed = 0;
    d->countVisible(pending, failed);
    return failed;
}

QImage MapView::renderImage(qreal devicePixelRatio) const
{
    // !(devicePixelRatio > 0) also refuses NaN.
    if (!(devicePixelRatio > 0) || width() <= 0 || height() <= 0)
        return {};
    // The pixel size is rounded up, so a 101-pixel-wide view at ratio 1.5 gets an image 152 pixels
    // wide.
    QImage image(QSize(qCeil(width() * devicePixelRatio), qCeil(height() * devicePixelRatio)),
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    d->paint(painter, QRectF(rect()), true);
    painter.end();
    return image;
}

QByteArray MapView::grabPng(qreal devicePixelRatio) const
{
    const QImage image = renderImage(devicePixelRatio);
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // An encoding failure gives an empty array, just as an invalid ratio or an empty view does.
    if (!image.save(&buffer, "PNG"))
        return {};
    return png;
}

TileStore &MapView::tileStore() const
{
    return *d->store;
}

void MapView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    d->paint(painter, QRectF(event->rect()), false);
}

void MapView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (width() <= 0 || height() <= 0)
        return;
    // The first resize to a real size makes the view ready: a fit requested earlier is replayed at
    // the real size, then tiles are requested and ready is emitted.
    if (!d->readyEmitted) {
        d->readyEmitted = true;
        if (d->pendingFit) {
            const auto fit = *d->pendingFit;
            d->pendingFit.reset();
            // readyEmitted is already set, so this fit runs at once instead of storing itself
            // again.
            fitBounds(fit.bounds, fit.margin, fit.maxZoom, fit.cause);
        }
        d->settledReported = false;
        d->updateTiles();
        emit ready();
        return;
    }
    // A new size can uncover tiles, so the settled state is reported again.
    d->settledReported = false;
    d->updateTiles();
}

void MapView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!d->readyEmitted && width() > 0 && height() > 0) {
        // Without this, a widget shown at a non-empty size but without a resize event would never
        // become ready.
        QResizeEvent first(size(), size()); // shown without a resize event: take the size as it is
        resizeEvent(&first);
        return;
    }
    // Showing again rechecks the wanted tiles; if nothing changed, this only queues a settle
    // check.
    d->updateTiles();
}

} // namespace moxil::map
