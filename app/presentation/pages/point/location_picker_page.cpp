/*
 * Shows a map on which the user picks a spot inside one of the territory squares loaded through
 * LocationPickerBloc. Square loading starts only after MapView::ready. From then on, each camera
 * change restarts a single-shot timer, and its timeout sends the visible bounds and centre to the
 * bloc. Every bloc state change redraws the square polygons and the pin. A tap is checked against
 * the loaded squares, stored, drawn, and then the page closes itself with that result on a later
 * event-loop turn; m_closing blocks further taps in between. pickedPinLayer and permittedPosition
 * also live here and are used by the creation page as well.
 */
#include "presentation/pages/point/location_picker_page.h"

#include "core/utils/background_task.h"
#include "domain/entities/square_grid.h"
#include "generated/l10n/app_localizations.h"
#include "map/map_view.h"
#include "platform/location_service.h"
#include "presentation/bloc/point_edit/location_picker_bloc.h"
#include "presentation/bloc/point_edit/point_edit_rules.h"
#include "presentation/pages/point/point_page_bar.h"
#include "presentation/pages/point/pushed_page.h"
#include "presentation/widgets/map_tile_layer.h"
#include "presentation/widgets/transient_bar.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil {

namespace {

const QString kSquaresLayer = QStringLiteral("pickerSquares");
const QString kMarkerLayer = QStringLiteral("pickerMarker");

// The map is held as a QPointer because the position can arrive after the map is gone, and the
// move is then skipped. Passing false means the location service's on/off state is not checked
// first.
QCoro::Task<void> moveToCurrentPosition(QPointer<map::MapView> map)
{
    const std::optional<DevicePosition> position = co_await permittedPosition(false);
    if (position && map)
        map->moveTo({ position->latitude, position->longitude }, 15);
}

} // namespace

LocationPickerPage::LocationPickerPage(double startLatitude, double startLongitude, double startZoom, QString emoji,
    std::shared_ptr<ApiDataSource> api, QWidget *parent)
    : QWidget(parent)
    , m_emoji(std::move(emoji))
{
    setObjectName(QStringLiteral("locationPickerPage"));
    // The bloc is a QObject child of the page and is destroyed with it.
    m_bloc = new LocationPickerBloc(std::move(api), this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new PointPageBar(QStringLiteral("locationPicker"), this);
    m_myLocation = pointBarIconButton(QStringLiteral("locationPickerMyLocation"), QStringLiteral("my_location"), m_bar);
    m_bar->addAction(m_myLocation);
    column->addWidget(m_bar);

    m_map = buildMapTileLayer(this);
    m_map->setObjectName(QStringLiteral("locationPickerMap"));
    m_map->moveTo({ startLatitude, startLongitude }, startZoom);
    column->addWidget(m_map, 1);

    // Restarting this single-shot timer on each camera change pushes the load back until
    // reloadDelayMs pass without movement.
    m_reload = new QTimer(this);
    m_reload->setSingleShot(true);
    m_reload->setInterval(reloadDelayMs);
    connect(m_reload, &QTimer::timeout, this, &LocationPickerPage::loadSquares);

    connect(m_map, &map::MapView::ready, this, [this] {
        // Set only here, on the map's ready signal. loadSquares and the camera handler do nothing
        // until then.
        m_mapReady = true;
        loadSquares();
    });
    // Every camera change restarts the reload: the load comes once the movement has settled.
    connect(m_map, &map::MapView::cameraChanged, this, [this] {
        if (m_mapReady)
            m_reload->start();
    });
    connect(m_map, &map::MapView::tapped, this,
        [this](const map::MapTap &tap) { tapAt(tap.position.latitude, tap.position.longitude); });
    connect(m_bloc, &BlocBase::stateChanged, this, &LocationPickerPage::rebuildLayers);
    connect(m_myLocation, &QToolButton::clicked, this, &LocationPickerPage::goToCurrentLocation);

    retranslate();
}

LocationPickerPage::~LocationPickerPage() = default;

void LocationPickerPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    showPointPageBackStep(this, m_bar);
}

void LocationPickerPage::retranslate()
{
    const AppLocalizations l10n = AppLocalizations::of();
    m_bar->setTitle(l10n.selectLocationFirst());
    m_myLocation->setToolTip(l10n.myLocation());
}

void LocationPickerPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void LocationPickerPage::loadSquares()
{
    if (!m_mapReady)
        return;
    const map::LatLngBounds visible = m_map->visibleBounds();
    const map::LatLng centre = m_map->centre();
    // The event takes the north, south, east and west edges in that order, then the centre.
    m_bloc->add(LoadSquaresEvent { visible.northEast.latitude, visible.southWest.latitude, visible.northEast.longitude,
        visible.southWest.longitude, GeoPoint { centre.latitude, centre.longitude } });
}

void LocationPickerPage::rebuildLayers()
{
    map::MapLayer squares;
    squares.key = kSquaresLayer;
    squares.z = 10;
    // Each square is snapped to its grid cell centre before being outlined. A square for which
    // squareCentre throws is skipped, and the rest of the layer is still drawn.
    for (const PointSquare &square : m_bloc->state().squares) {
        GeoPoint centre;
        try {
            centre = squaregrid::squareCentre(GeoPoint { square.latitude, square.longitude });
        } catch (const std::exception &) {
            continue;
        }
        const squaregrid::SquareOutline outline = squaregrid::squareOutline(centre);
        const QColor colour = pointedit::hexToColor(square.chatColor);
        map::MapPolygon polygon;
        // The ring runs south-west, south-east, north-east, north-west, built from the outline's
        // two opposite corners.
        polygon.ring = { { outline.southWest.latitude, outline.southWest.longitude },
            { outline.southWest.latitude, outline.northEast.longitude },
            { outline.northEast.latitude, outline.northEast.longitude },
            { outline.northEast.latitude, outline.southWest.longitude } };
        polygon.fill = colour;
        // The fill and border alphas are scaled from the chat colour's own alpha. An opaque colour
        // gives 0.35 fill and 0.8 border; a colour at alpha 0.5 gives 0.175 and 0.4.
        polygon.fill.setAlphaF(0.35 * colour.alphaF());
        polygon.border = colour;
        polygon.border.setAlphaF(0.8 * colour.alphaF());
        polygon.borderWidth = 1.5;
        squares.polygons.append(polygon);
    }
    // The whole squares layer is replaced under the same key on every rebuild.
    m_map->setLayer(squares);

    // Without a tap, any earlier marker layer is removed, so only the squares remain.
    if (!m_tapped) {
        m_map->removeLayer(kMarkerLayer);
        return;
    }
    m_map->setLayer(pickedPinLayer(kMarkerLayer, m_tapped->latitude, m_tapped->longitude, m_emoji));
}

void LocationPickerPage::tapAt(double latitude, double longitude)
{
    // Once a valid tap has started closing the page, later taps are ignored, so exactly one result
    // is delivered.
    if (m_closing)
        return;
    // Only squares already in the bloc's current state count. A tap before they load, or outside
    // all of them, shows the error bar and leaves m_tapped as it was.
    const std::optional<PointSquare> square
        = LocationPickerBloc::squareAt(m_bloc->state().squares, latitude, longitude);
    if (!square) {
        showTransientBar(this, AppLocalizations::of().pointOutsideSquare(), { TransientBarKind::Error });
        return;
    }
    m_tapped = PointLocationResult { latitude, longitude, *square };
    // The pin is drawn before the deferred close, so it shows for as long as the page stays up.
    rebuildLayers();
    m_closing = true;
    // The result is copied into the QVariant now, and the deferred lambda captures it by value.
    const QVariant result = QVariant::fromValue(*m_tapped);
    // Closed after this event: the tap's own handling is still on the stack.
    QTimer::singleShot(0, this, [this, result] { closePointPage(this, result); });
}

void LocationPickerPage::goToCurrentLocation()
{
    // The coroutine is started without waiting for it. The camera keeps its place until a position
    // arrives, and keeps it for good if none does.
    startDetached(moveToCurrentPosition(QPointer<map::MapView>(m_map)), QStringLiteral("picker location"));
}

map::MapLayer pickedPinLayer(const QString &layerKey, double latitude, double longitude, const QString &emoji)
{
    map::MapLayer layer;
    layer.key = layerKey;
    // A z of 20 puts the pin layer above the squares layer's 10.
    layer.z = 20;
    map::MapMarker pin;
    pin.key = QStringLiteral("picked");
    pin.position = { latitude, longitude };
    pin.size = QSizeF(40, 40);
    pin.tappable = false;
    // The emoji is captured by value, so the painter callback does not refer to the caller's
    // string.
    pin.paint = [emoji](QPainter &painter, const QRectF &box) {
        QFont font = painter.font();
        font.setPixelSize(28);
        painter.setFont(font);
        painter.drawText(box, Qt::AlignCenter, emoji);
    };
    layer.markers.append(pin);
    return layer;
}

QCoro::Task<std::optional<DevicePosition>> permittedPosition(bool onlyWhenEnabled)
{
    LocationService &location = LocationService::instance();
    try {
        // With onlyWhenEnabled, a disabled service ends the task here, before any permission is
        // checked or requested.
        if (onlyWhenEnabled && !co_await location.isServiceEnabled())
            co_return std::nullopt;
        LocationService::Permission permission = co_await location.checkPermission();
        // A request is made only after a denied answer. Any other answer that is not granted
        // returns nothing without asking.
        if (permission == LocationService::Permission::denied)
            permission = co_await location.requestPermission();
        if (permission != LocationService::Permission::granted)
            co_return std::nullopt;
        const DevicePosition position = co_await location.currentPosition();
        co_return position;
    } catch (const std::exception &) {
        co_return std::nullopt; // no position: the map stays where it is
    }
}

} // namespace moxil
