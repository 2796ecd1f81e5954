#pragma once

// The loaded territory of a chat: the map with the squares' polygons and markers above, the panel of the
// selected square below (a hint while nothing is selected). Built anew after every load, so the camera fits
// the territory again; a new selection only redraws the layers and the panel. Until the user moves the map,
// the territory is fitted again whenever the map changes size (the window is resized, the layout changes).
//
// Layers: "owned-squares-polygon-layer", "non-owned-squares-polygon-layer", "owned-squares-marker-layer",
// "non-owned-squares-marker-layer"; marker keys "own-square-<lat>-<lng>" and "other-square-<lat>-<lng>", the
// numbers in their shortest exact form. A tap selects the square of the marker under it, else the square
// whose outline holds it. A square without an outline is neither drawn nor selectable.
// Object names: "chatMapView", "squarePanelHint", "squareDetails".

#include "map/geo.h"
#include "presentation/bloc/territory/territory_state.h"
#include "presentation/pages/territory/territory_dialogs.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace moxil {

namespace map {
class MapView;
struct MapTap;
} // namespace map

class ChatMapContent : public QWidget {
    Q_OBJECT

public:
    ChatMapContent(
        const TerritoryManagementLoaded &state, bool canManage, TerritoryEventSink send, QWidget *parent = nullptr);

    // A new selection (or insufficient-funds flag) of the same load; also the actions panel coming or going.
    void update(const TerritoryManagementLoaded &state, bool canManage);

    map::MapView *mapView() const { return m_map; }

    static QString markerKey(const TerritorySquare &square, bool own);
    // Every outline point of the chat, then every vertex of every square; none without any.
    static std::optional<map::LatLngBounds> territoryBounds(const TerritoryManagementLoaded &state);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeCamera();
    void rebuildLayers();
    void rebuildPanel(bool selectionChanged);
    std::optional<TerritorySquare> selection() const;
    std::optional<TerritorySquare> squareAt(const map::MapTap &tap) const;

    TerritoryManagementLoaded m_state;
    bool m_canManage = false;
    TerritoryEventSink m_send;
    map::MapView *m_map = nullptr;
    bool m_placingCamera = false;
    bool m_cameraMoved = false; // by the user, since the camera was placed
    QWidget *m_panelHost = nullptr;
    QVBoxLayout *m_panelLayout = nullptr;
    QPointer<QWidget> m_panel;
    QHash<QString, TerritorySquare> m_markerSquares; // by marker key
    // The drawn squares with their outlines, top layer first: what a tap beside every marker falls in.
    QList<std::pair<QList<map::LatLng>, TerritorySquare>> m_outlinedSquares;
};

} // namespace moxil
