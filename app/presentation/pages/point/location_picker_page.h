#pragma once

// The full-page map on which the point creation page lets the user choose where a new point goes. It draws
// the territory squares listed for the visible area (each in its chat's colour), reloads them 400 ms after the
// camera stops moving, and takes a tap only inside a loaded square of a chat: it then closes (closePointPage)
// with a PointLocationResult of the tapped position and that square. A tap anywhere else shows a red bar.
// Opened with pushPointPage; the back step closes it without a result.
//
// Layers: "pickerSquares" (one polygon per square: chat colour at 35 % fill, 80 % border of 1.5 px) and
// "pickerMarker" (the point's emoji at the tap). Object names: "locationPickerPage", "locationPickerMap",
// "locationPickerBack", "locationPickerMyLocation".

#include "platform/location_service.h"
#include "presentation/bloc/point_edit/point_location.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>

class QTimer;
class QToolButton;

namespace moxil {

namespace map {
class MapView;
struct MapLayer;
struct MapTap;
} // namespace map

class ApiDataSource;
class LocationPickerBloc;
class PointPageBar;

class LocationPickerPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int reloadDelayMs = 400;

    LocationPickerPage(double startLatitude, double startLongitude, double startZoom, QString emoji,
        std::shared_ptr<ApiDataSource> api, QWidget *parent = nullptr);
    ~LocationPickerPage() override;

    map::MapView *mapView() const { return m_map; }
    LocationPickerBloc *bloc() const { return m_bloc; }
    const std::optional<PointLocationResult> &tapped() const { return m_tapped; }

    // What a tap at a position does (the map's taps come here).
    void tapAt(double latitude, double longitude);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void retranslate();
    void loadSquares();
    void rebuildLayers();
    void goToCurrentLocation();

    QString m_emoji;
    LocationPickerBloc *m_bloc = nullptr;
    PointPageBar *m_bar = nullptr;
    QToolButton *m_myLocation = nullptr;
    map::MapView *m_map = nullptr;
    QTimer *m_reload = nullptr;
    bool m_mapReady = false;
    bool m_closing = false;
    std::optional<PointLocationResult> m_tapped;
};

// The layer `layerKey` with one untappable emoji pin at the picked place: what the picker's map and the
// creation page's preview show.
// The device's position once the user allows it (asked when the answer so far is no); none when refused or
// unavailable, and with `onlyWhenEnabled` also while the location service is off.
QCoro::Task<std::optional<DevicePosition>> permittedPosition(bool onlyWhenEnabled);

map::MapLayer pickedPinLayer(const QString &layerKey, double latitude, double longitude, const QString &emoji);

} // namespace moxil
