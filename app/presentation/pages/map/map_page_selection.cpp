// The map page's layers, what a tap selects and the info panel that shows it.

#include "presentation/pages/map/map_page.h"

#include "domain/entities/square_grid.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/map/map_bloc.h"
#include "presentation/pages/map/info_panel.h"
#include "presentation/pages/map/map_navigation.h"
#include "presentation/pages/map/map_territory.h"
#include "presentation/widgets/chat_flag_avatar.h"
#include "presentation/widgets/point_marker_widget.h"

#include <QVariantAnimation>

#include <cmath>

namespace moxil {

namespace {

// Degrees added on every side of a tapped cluster's box, so a cluster whose points share one
// position still gets a box 0.01 degrees across to fit.
constexpr double kClusterFitPadding = 0.005;

// Falls back to a default-constructed AppLocalizations when maybeOf yields none, so the panel
// always has strings.
AppLocalizations strings()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

} // namespace

// ---- Layers

void MapPage::updateSquareLayers()
{
    // Rebuilt whole from m_chats on each call and handed to the map under the same key.
    map::MapLayer squares;
    squares.key = chatSquaresLayer;
    // The layers in this file use z 10, 20, 30 and 40, with the squares lowest and the markers
    // highest.
    squares.z = 10;
    squares.polygons = chatSquarePolygons(m_chats);
    m_map->setLayer(std::move(squares));
}

void MapPage::updateSelectionLayer()
{
    // Selecting a point or dismissing clears the square, and that takes the highlight off the map.
    if (!m_selectedSquare) {
        m_map->removeLayer(selectedSquareLayer);
        return;
    }
    // The highlight uses the selected chat's colour, or the fallback blue when that colour is
    // unreadable. With no chat it uses the plain highlight colour.
    const QColor color
        = m_selectedChat ? chatColorOr(m_selectedChat->color, kChatFallbackColor) : kSquareHighlightColor;
    map::MapLayer layer;
    layer.key = selectedSquareLayer;
    layer.z = 20;
    layer.polygons = { squareHighlight(*m_selectedSquare, color, 0.55) };
    m_map->setLayer(std::move(layer));
}

void MapPage::updateCheckinLayer()
{
    if (!m_checkinSquare) {
        m_map->removeLayer(checkinSquareLayer);
        return;
    }
    map::MapLayer layer;
    layer.key = checkinSquareLayer;
    layer.z = 30;
    // A fill of 0.35, against the selection's 0.55, keeps the check-in square lighter.
    layer.polygons = { squareHighlight(*m_checkinSquare, kSquareHighlightColor, 0.35) };
    m_map->setLayer(std::move(layer));
}

void MapPage::updateMarkers()
{
    // Cleared first so that the key-to-cluster table holds exactly the markers of this new layer.
    m_markerClusters.clear();
    map::MapLayer layer;
    layer.key = markersLayer;
    layer.z = 40;
    const QList<_PointCluster> clusters = _computeClusters(m_shownPoints, m_zoom);
    for (qsizetype i = 0; i < clusters.size(); ++i) {
        const _PointCluster &cluster = clusters.at(i);
        map::MapMarker marker;
        marker.position = { cluster.latitude, cluster.longitude };
        // A cluster's key is its index in this pass, so it changes whenever the clustering does; a
        // single pin is keyed by its point id.
        if (cluster.isCluster()) {
            marker.key = QStringLiteral("cluster-%1").arg(i);
            marker.size = QSizeF(kClusterBox, kClusterBox);
            marker.anchor = QPointF(0.5, 0.5);
            marker.paint
                = [cluster](QPainter &painter, const QRectF &box) { paintClusterMarker(painter, box, cluster); };
        } else {
            const Point &point = cluster.points.first();
            marker.key = QStringLiteral("point-%1").arg(point.id);
            // E.g. point 7 listed twice, at indexes 3 and 5, gives point-7 and then point-7-5.
            if (m_markerClusters.contains(marker.key))
                marker.key += QStringLiteral("-%1").arg(i); // the same point twice in an answer
            marker.size = kPinBox;
            marker.anchor = QPointF(0.5, 0.75);
            marker.paint = [color = pinColor(point.color), emoji = point.emoji](
                               QPainter &painter, const QRectF &box) { paintPointPin(painter, box, color, emoji); };
        }
        m_markerClusters.insert(marker.key, cluster);
        layer.markers.append(std::move(marker));
    }
    m_map->setLayer(std::move(layer));
}

// ---- Selection and the panel

void MapPage::_onMapTap(const map::MapTap &tap)
{
    // Without a bloc, or before the map has loaded, nothing can own a square, so a tap just closes
    // the panel.
    const auto *loaded = m_bloc ? std::get_if<MapLoaded>(&m_bloc->state()) : nullptr;
    if (!loaded) {
        _dismissPanel();
        return;
    }
    const GeoPoint position { tap.position.latitude, tap.position.longitude };
    const std::optional<qsizetype> owner = _findChatAtTap(loaded->chats, position);
    // A tap on a square that no loaded chat owns, or a tap off the grid, also dismisses the panel.
    if (!owner) {
        _dismissPanel();
        return;
    }
    m_selectedChat = loaded->chats.at(*owner);
    // _findChatAtTap has already snapped this position without an exception. The point selection
    // is dropped so that the panel shows the chat.
    m_selectedSquare = squaregrid::squareCentre(position);
    m_selectedPoint.reset();
    updateSelectionLayer();
    updatePanel();
}

void MapPage::_selectPoint(const Point &point)
{
    // Clears the chat and the square so that the panel shows the point and the square highlight is
    // removed.
    m_selectedPoint = point;
    m_selectedChat.reset();
    m_selectedSquare.reset();
    updateSelectionLayer();
    updatePanel();
}

void MapPage::_dismissPanel()
{
    m_selectedPoint.reset();
    m_selectedChat.reset();
    m_selectedSquare.reset();
    updateSelectionLayer();
    updatePanel();
}

void MapPage::_onClusterTap(const _PointCluster &cluster)
{
    if (cluster.points.isEmpty())
        return;
    double south = cluster.points.first().latitude;
    double north = south;
    double west = cluster.points.first().longitude;
    double east = west;
    for (const Point &point : cluster.points) {
        south = std::min(south, point.latitude);
        north = std::max(north, point.latitude);
        west = std::min(west, point.longitude);
        east = std::max(east, point.longitude);
    }
    // E.g. points at latitudes 52.10 and 52.12 give south 52.095 and north 52.125, which are then
    // fitted with 50 pixels of margin.
    const map::LatLngBounds bounds { { south - kClusterFitPadding, west - kClusterFitPadding },
        { north + kClusterFitPadding, east + kClusterFitPadding } };
    m_map->fitBounds(bounds, QMarginsF(50, 50, 50, 50));
}

void MapPage::updatePanel()
{
    const AppLocalizations l10n = strings();
    _InfoPanel *next = nullptr;
    // A selected point takes precedence over a selected chat. With neither, next stays null and
    // the panel slides out.
    if (m_selectedPoint) {
        const Point point = *m_selectedPoint;
        // An empty description is passed as no description at all.
        next = new _InfoPanel(
            new PointMarkerWidget(point.emoji, point.color, 36), point.name,
            point.description.isEmpty() ? std::nullopt : std::optional<QString>(point.description), std::nullopt,
            l10n.openPoint(), [this, point] { _openPoint(point); }, m_mapArea);
    } else if (m_selectedChat) {
        const Chat chat = *m_selectedChat;
        const bool hasDescription = chat.description && !chat.description->isEmpty();
        // The open action clears the selection before opening the chat, and the lambda keeps its
        // own copy of the chat.
        next = new _InfoPanel(
            new ChatFlagAvatar(chat.color, chat.icon, 36, false), chat.name,
            hasDescription ? chat.description : std::nullopt, l10n.memberCountShort(chat.memberCount), l10n.openChat(),
            [this, chat] {
                _dismissPanel();
                _openChat(chat);
            },
            m_mapArea);
    }
    if (next) {
        if (m_panel)
            m_panel->deleteLater();
        m_panel = next;
        m_panel->show();
    }
    const double target = next ? 1.0 : 0.0;
    // A running slide is stopped and restarted from m_panelProgress, so a reversed slide continues
    // from where it stood, e.g. hiding at 0.4 slides from 0.4 to 0.0.
    if (m_panelAnimation->state() == QAbstractAnimation::Running)
        m_panelAnimation->stop();
    // When progress is already at the target, no animation starts and only the overlays are laid
    // out again.
    if (std::abs(m_panelProgress - target) < 1e-9) {
        if (!next && m_panel) { // hidden already: nothing to slide
            m_panel->deleteLater();
            m_panel = nullptr;
        }
        layoutOverlays();
        return;
    }
    m_panelAnimation->setStartValue(m_panelProgress);
    m_panelAnimation->setEndValue(target);
    m_panelAnimation->start();
    layoutOverlays();
}

void MapPage::_openChat(const Chat &chat)
{
    openChatFromMap(this, chat);
}

void MapPage::_openPoint(const Point &point)
{
    openPointFromMap(this, point);
}

} // namespace moxil
