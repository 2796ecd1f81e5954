#pragma once

// The world map tab: the loaded chats' territory squares, the points as pins merging into numbered
// clusters below zoom 14, a search field filtering the points by "#tag" and name, a bottom panel for the
// tapped point or chat, a my-location button and a check-in button.
//
// The page reads the MapBloc provided above it (the "/map" route and the panel's map page provide one),
// or makes its own from the registry when none is provided. Every camera change (drag, pinch, wheel,
// double-click, fling, the page's own moves) restarts a 500 ms timer whose end loads the visible area, so
// a gesture produces one load after it settles. The search filter re-applies as the query changes.

#include "domain/entities/chat.h"
#include "domain/entities/geo_point.h"
#include "domain/entities/point.h"
#include "map/map_view.h"
#include "presentation/pages/map/point_clusters.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
class QVariantAnimation;

namespace moxil {

class MapBloc;
class MapCameraMemory;
class PageAppBar;
class ProgressIndicator;
class _InfoPanel;

class MapPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLoadDelayMs = 500;
    static constexpr double kMinZoom = 10;
    static constexpr double kMaxZoom = 19;
    static constexpr double kStartZoom = 12;
    static constexpr GeoPoint kStartCenter { 40.7128, -74.006 };

    MapPage(std::optional<GeoPoint> initialCenter, std::optional<QString> initialTag, QWidget *parent = nullptr);
    ~MapPage() override;

    const std::optional<GeoPoint> &initialCenter() const { return m_initialCenter; }
    const std::optional<QString> &initialTag() const { return m_initialTag; }

    // For tests and the screenshots tool.
    map::MapView *mapView() const { return m_map; }
    MapBloc *bloc() const;
    QString query() const { return m_query; }
    const QList<Chat> &chats() const { return m_chats; }
    const QList<Point> &shownPoints() const { return m_shownPoints; }
    const std::optional<Point> &selectedPoint() const { return m_selectedPoint; }
    const std::optional<Chat> &selectedChat() const { return m_selectedChat; }
    const std::optional<GeoPoint> &selectedSquare() const { return m_selectedSquare; }
    const std::optional<GeoPoint> &checkinSquare() const { return m_checkinSquare; }
    bool isCheckinRunning() const { return m_checkinRunning; }
    bool isMapReady() const { return m_mapReady; }
    double rememberedZoom() const { return m_zoom; }
    bool isLoadPending() const;
    // The markers drawn now, by marker key.
    const QHash<QString, _PointCluster> &markerClusters() const { return m_markerClusters; }
    _InfoPanel *infoPanel() const;

    // The page's actions, as the buttons and the map call them.
    void _onMapTap(const map::MapTap &tap);
    void _onClusterTap(const _PointCluster &cluster);
    void _selectPoint(const Point &point);
    void _dismissPanel();
    void _openChat(const Chat &chat);
    void _openPoint(const Point &point);
    QCoro::Task<void> _goToCurrentLocation();
    QCoro::Task<void> _onCheckinPressed();

    static inline const QString chatSquaresLayer = QStringLiteral("chatSquares");
    static inline const QString selectedSquareLayer = QStringLiteral("selectedSquare");
    static inline const QString checkinSquareLayer = QStringLiteral("checkinSquare");
    static inline const QString markersLayer = QStringLiteral("pointMarkers");

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildAppBar();
    void buildSearchField();
    void buildButtons();
    void ownBlocIfNeeded();

    void _onMapReady();
    void _loadMapData();
    void _onMapEvent(map::CameraChangeCause cause);
    void onBlocState();
    void applyQuery(const QString &text);

    void updateSquareLayers();
    void updateSelectionLayer();
    void updateCheckinLayer();
    void updateMarkers();
    void updatePanel();
    void layoutOverlays();
    void updateAppBarVisibility();
    void setCheckinRunning(bool running);

    std::optional<GeoPoint> m_initialCenter;
    std::optional<QString> m_initialTag;

    QPointer<MapBloc> m_bloc;
    std::shared_ptr<MapCameraMemory> m_cameraMemory; // none without a registry (tests of the page alone)
    QPointer<QWidget> m_window;

    PageAppBar *m_appBar = nullptr;
    QWidget *m_mapArea = nullptr;
    map::MapView *m_map = nullptr;
    QLineEdit *m_search = nullptr;
    QAction *m_clearSearch = nullptr;
    QToolButton *m_checkinButton = nullptr;
    ProgressIndicator *m_checkinSpinner = nullptr;
    QToolButton *m_locationButton = nullptr;
    QPointer<_InfoPanel> m_panel;
    QVariantAnimation *m_panelAnimation = nullptr;
    double m_panelProgress = 0;
    QTimer *m_loadTimer = nullptr;

    bool m_mapReady = false;
    bool m_checkinRunning = false;
    std::optional<GeoPoint> m_checkinSquare;
    QString m_query;
    double m_zoom = kStartZoom;
    std::optional<Point> m_selectedPoint;
    std::optional<Chat> m_selectedChat;
    std::optional<GeoPoint> m_selectedSquare;
    QList<Chat> m_chats;
    QList<Point> m_loadedPoints; // the last MapLoaded's points, unfiltered
    QList<Point> m_shownPoints;
    QHash<QString, _PointCluster> m_markerClusters;
};

} // namespace moxil
