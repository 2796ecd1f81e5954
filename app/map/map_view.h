#pragma once

// The one map widget of the application: Web-Mercator raster tiles under layers of polygons and painted
// markers, a camera (centre and fractional zoom) moved by code or by the user, taps reported with their
// position and the marker hit, and rendering to PNG for the snapshot previews.
//
// Input on a desktop: drag (with fling on release), wheel zoom around the cursor, double-click zoom in,
// keyboard (+, -, arrows) and touch pinch. A mouse click on an interactive map is reported as a tap once the
// double-click time has passed without a second click, so the clicks of a double-click zoom are no taps. Every camera
// change is reported once with its cause, so screens can treat a drag differently from a wheel zoom. With interaction
// off the camera moves only by code, but clicks are still reported as taps.
//
// Tiles: fetched through the shared TileStore of the tile source (network, disk cache, decoding off the UI
// thread); the visible tiles and a one-tile margin are requested, requests of tiles that leave that range
// are aborted, a failed tile is retried after a back-off, a parent tile is drawn scaled up while its
// children load, zooms above 19 enlarge level-19 tiles, each new tile fades in over 100 ms, and the dark
// mode draws the tiles with red, green and blue inverted (the layers above keep their colours).

#include "map/geo.h"
#include "map/map_layers.h"
#include "map/tile_source.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>

namespace moxil::map {

class TileStore;
class MapViewPrivate;

enum class CameraChangeCause {
    code, // moveTo, fitBounds and the keyboard
    drag, // the pointer drags the map
    pinch, // a two-finger gesture
    wheel, // mouse-wheel zoom
    doubleTap, // double-click zoom
    fling, // the glide after a drag is released
};

// What a tap hit: its position, and the marker on top under the pointer (empty keys when none).
struct MapTap {
    LatLng position;
    QPointF screenPosition;
    QString layerKey;
    QString markerKey;
    bool hitMarker() const { return !markerKey.isEmpty(); }
};

class MapView : public QWidget {
    Q_OBJECT

public:
    explicit MapView(const TileSource &source, QWidget *parent = nullptr);
    ~MapView() override;

    // Camera.
    LatLng centre() const;
    double zoom() const;
    void moveTo(const LatLng &centre, double zoom, CameraChangeCause cause = CameraChangeCause::code);
    // Fits the bounds into the view less `margin` (logical pixels); the zoom is kept within the limits,
    // and below `maxZoom` when one is given.
    void fitBounds(const LatLngBounds &bounds, const QMarginsF &margin, std::optional<double> maxZoom = std::nullopt,
        CameraChangeCause cause = CameraChangeCause::code);
    // What the view shows, longitudes within -180..180 with west <= east: a view across the antimeridian
    // gives the part on its centre's side.
    LatLngBounds visibleBounds() const;
    QPointF toScreen(const LatLng &position) const;
    LatLng toLatLng(const QPointF &screenPosition) const;
    void setZoomLimits(double minZoom, double maxZoom);
    double minZoom() const;
    double maxZoom() const;

    // Input: off for previews (taps are still reported).
    void setInteractive(bool interactive);
    bool isInteractive() const;

    // Look.
    void setDarkTiles(bool dark);
    bool darkTiles() const;
    void setBackgroundColor(const QColor &color); // behind tiles that are not there yet; #E0E0E0 at start

    // Layers, replaced whole by key.
    void setLayer(MapLayer layer);
    void removeLayer(const QString &key);
    const QList<MapLayer> &layers() const;
    // The on-screen box of a marker, for tests and for placing widgets beside it.
    std::optional<QRectF> markerRect(const QString &layerKey, const QString &markerKey) const;
    // The marker on top at a widget position.
    std::optional<MapTap> hitTest(const QPointF &screenPosition) const;

    // True once every tile of the visible area is drawn at the current zoom or has failed.
    bool visibleTilesSettled() const;
    int visibleTilesFailed() const;
    // True while the frames still change by themselves: a tile fading in, or the exact frame due after a zoom
    // gesture. A picture of the widget taken then differs from the one taken a moment later.
    bool isAnimating() const;

    // The map as the user sees it (tiles and layers, no child widgets) at the given device pixel ratio.
    QImage renderImage(qreal devicePixelRatio = 2) const;
    // The same encoded as PNG; empty when encoding fails.
    QByteArray grabPng(qreal devicePixelRatio = 2) const;

    TileStore &tileStore() const;

signals:
    // Once, when the view first has a size and its camera can be used.
    void ready();
    void cameraChanged(moxil::map::CameraChangeCause cause);
    void tapped(const moxil::map::MapTap &tap);
    // Each time the visible tiles finish loading: every visible tile is drawn (failed == 0) or some
    // failed. Emitted again after later camera moves once their tiles finish.
    void tilesSettled(int failed);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    std::unique_ptr<MapViewPrivate> d;
};

} // namespace moxil::map
