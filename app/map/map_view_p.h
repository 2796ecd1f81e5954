#pragma once

// The inner state of MapView, shared by its source files (camera and tiles, painting, input).

#include "map/map_view.h"
#include "map/tile_store.h"

#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QPolygonF>
#include <QRect>
#include <QTimer>
#include <QVariantAnimation>

#include <deque>
#include <functional>
#include <optional>

class QTouchEvent;
class QNativeGestureEvent;

namespace moxil::map {

// A layer's geometry in zoom-0 world pixels, computed once per layer: painting scales it by 2^zoom.
struct LayerGeometry {
    struct Polygon {
        QPolygonF points;
        QRectF bounds;
    };
    QList<Polygon> polygons; // parallel to MapLayer::polygons; empty points where a polygon is not drawn
    QList<QPointF> markers; // parallel to MapLayer::markers; NaN where a marker is not placed
};

struct ShownTile {
    QImage image;
    QImage inverted; // made on first dark paint
    qint64 arrivedMs = 0;
};

// One tile image (or part of a parent standing in) drawn into a target rectangle.
struct TileDraw {
    QRectF target;
    QImage image;
    QRectF source;
    double opacity = 1;
};

class MapViewPrivate {
public:
    explicit MapViewPrivate(MapView *view, const TileSource &source);

    // Camera. The zoom-0 world pixel of the centre and the scale 2^zoom turn layers into screen pixels.
    double scale() const;
    QPointF originWorld0() const; // the zoom-0 world pixel at the view's top-left corner
    QPointF toScreen(const QPointF &world0) const;
    QPointF toWorld0(const QPointF &screen) const;
    // Moves the camera (clamped) and reports it once; false when nothing changed.
    bool setCamera(LatLng centre, double zoom, CameraChangeCause cause);
    // Zooms to `zoom` keeping the position under `screenPoint` in place.
    void zoomAround(const QPointF &screenPoint, double zoom, CameraChangeCause cause);
    void panBy(const QPointF &screenDelta, CameraChangeCause cause);
    void stopFling();

    // Tiles.
    int tileZoom() const;
    QRect visibleTileRange() const; // tile columns and rows, before wrapping columns around the world
    TileId wrapped(int z, qint64 x, qint64 y) const;
    void updateTiles();
    void tileArrived(const TileId &tile, const QImage &image);
    void queueSettleCheck();
    void checkSettled();
    void countVisible(int &pending, int &failed) const;
    bool fadingIn() const; // a tile arrived less than the fade's length ago

    // Painting (painting.cpp).
    void paint(QPainter &painter, const QRectF &area, bool snapshot);
    // The tile images to draw, in order, with `origin` (zoom-0 world pixel) at the painter's (0, 0), over `area`.
    QList<TileDraw> tileDraws(const QRectF &area, const QPointF &origin, bool snapshot, bool &fading);
    std::optional<TileDraw> parentDraw(const TileId &tile, const QRectF &target);
    static void drawTiles(QPainter &painter, const QList<TileDraw> &draws, bool smooth);
    // Runs `paint` over horizontal bands of `image` at once; it gets the band's top-left in logical pixels.
    static void inBands(QImage &image, const std::function<void(QPainter &, const QPointF &)> &paint);
    const QImage &tileImage(ShownTile &shown);
    QImage parentImage(const TileId &parent);
    // Paints the layers with `origin` (zoom-0 world pixel) at the painter's (0, 0), over `area`.
    void paintLayers(QPainter &painter, const QRectF &area, const QPointF &origin);
    // The layers of an on-screen frame: from the cached picture while only panning.
    void paintCachedLayers(QPainter &painter, const QRectF &area, bool zooming);
    // The whole frame from the cached composite of tiles and layers; false when it cannot be used.
    bool paintComposite(QPainter &painter, const QRectF &area, bool zooming);
    bool pictureCurrent(qreal dpr) const; // painted for the current layers at this pixel ratio
    void renderPicture(qreal dpr);
    void paintPicture();
    void renderComposite();
    void paintPolygons(QPainter &painter, const QRectF &area, const QPointF &origin, qsizetype layer);
    void paintMarkers(QPainter &painter, const QRectF &area, const QPointF &origin, qsizetype layer);

    // Layers.
    static LayerGeometry geometryOf(const MapLayer &layer);
    std::optional<QRectF> markerBox(int layerIndex, int markerIndex) const;

    // Pointer input shared by mouse and single-finger touch (input.cpp). `timeMs` is the event's own timestamp,
    // so the release velocity reads the gesture's timing rather than when the events were handled.
    void pointerPress(const QPointF &position, qint64 timeMs);
    void pointerMove(const QPointF &position, qint64 timeMs);
    // `mouse`: a mouse button's release, which may be the first half of a double-click.
    void pointerRelease(const QPointF &position, qint64 timeMs, bool mouse = false);
    void emitTap(const QPointF &position);
    void deliverPendingTap();
    void startFling(const QPointF &velocityPxPerMs);
    bool handleTouch(QTouchEvent *event);
    bool handleNativeGesture(QNativeGestureEvent *event);

    MapView *q;
    std::shared_ptr<TileStore> store;

    LatLng centre;
    double zoom = 2;
    double minZoom = 0;
    double maxZoom = 21;
    bool interactive = true;
    bool dark = false;
    bool readyEmitted = false;
    QColor background { 0xE0, 0xE0, 0xE0 };
    struct PendingFit {
        LatLngBounds bounds;
        QMarginsF margin;
        std::optional<double> maxZoom;
        CameraChangeCause cause;
    };
    std::optional<PendingFit> pendingFit; // a fit asked for before the view had a size

    QList<MapLayer> layers; // sorted by z, stable
    QList<LayerGeometry> geometry;

    QHash<TileId, ShownTile> tiles; // tiles of the current tile zoom within the kept range
    QCache<TileId, QImage> invertedParents { 48 };
    int shownTileZoom = -1;
    QRect wantedRange;
    QElapsedTimer clock;
    QTimer fadeTimer;
    QTimer restingRepaint; // paints the exact layers once a zoom gesture rests

    bool settledReported = false;
    int settledFailed = -1;
    bool settleCheckQueued = false;

    // Pointer state.
    bool pressed = false;
    bool dragging = false;
    bool swallowRelease = false; // the release that follows a double-click
    // A click on an interactive map is reported once the double-click time has passed without a second
    // click: the first half of a double-click zoom is no tap.
    std::optional<MapTap> pendingTap;
    QTimer pendingTapTimer;
    QPointF pressPosition;
    QPointF lastPosition;
    std::deque<std::pair<qint64, QPointF>> moveSamples;
    QVariantAnimation fling;
    QPointF flingStartWorld0;
    QPointF flingDistance;

    // Pinch state (touch).
    bool pinching = false;
    double pinchStartDistance = 0;
    double pinchStartZoom = 0;
    QPointF pinchLastCentre;

    // The layers painted once over the view and a margin, reused while the camera only pans: the raster
    // engine's cost grows with the edges it fills, and a drag must not pay it on every frame.
    struct LayerPicture {
        QImage image;
        QPointF origin; // zoom-0 world pixel at the picture's top-left corner
        double zoom = -1;
        qreal dpr = 0;
        quint64 generation = 0;
    } picture;
    quint64 layersGeneration = 1;
    double lastFrameZoom = -1;

    // The picture above painted over the background and tiles: while neither tiles nor layers change, a
    // frame is one opaque copy of it, as cheap as the bare tiles.
    struct Composite {
        QImage image;
        QPointF origin;
        double zoom = -1;
        qreal dpr = 0;
        quint64 layers = 0;
        quint64 tiles = 0;
    } composite;
    quint64 tilesGeneration = 1; // counts changes of what the tiles look like
    qint64 lastArrivalMs = -1000; // when a tile last started fading in
};

} // namespace moxil::map
