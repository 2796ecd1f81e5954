/*
 * Builds the map tab: an app bar above a map area whose overlays (the search field, the round
 * location and check-in buttons, and the sliding info panel) are placed by hand on each resize.
 * Each camera change saves the view to the camera memory, refreshes the markers once the zoom
 * moves past a small jitter, and restarts a single-shot timer whose timeout asks the MapBloc to
 * load the visible bounds. Each MapLoaded state replaces the chats and points and redraws the
 * squares and markers, and the search text filters the loaded points at once. Going to the device
 * location and checking in run as detached coroutines that watch the page through a QPointer.
 */
#include "presentation/pages/map/map_page.h"

#include "core/di/provider.h"
#include "core/di/service_locator.h"
#include "core/theme/material_icons.h"
#include "core/utils/background_task.h"
#include "generated/l10n/app_localizations.h"
#include "platform/location_service.h"
#include "presentation/bloc/map/map_bloc.h"
#include "presentation/bloc/map/map_camera_memory.h"
#include "presentation/pages/map/info_panel.h"
#include "presentation/pages/map/map_bloc_host.h"
#include "presentation/pages/map/point_filter.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/navigation/shell_actions.h"
#include "presentation/widgets/keep_translated.h"
#include "presentation/widgets/map_tile_layer.h"
#include "presentation/widgets/page_app_bar.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/transient_bar.h"
#include "presentation/widgets/wallet_balance_badge.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace moxil {

namespace {

Q_LOGGING_CATEGORY(mapPageLog, "moxil.map.page", QtInfoMsg)

constexpr int kButtonSize = 48;
constexpr int kButtonMargin = 16;
constexpr int kPanelAnimationMs = 250;
constexpr double kInitialCenterZoom = 16;
constexpr double kLocationZoom = 15;
constexpr double kZoomJitter = 0.05;
const QColor kCheckinGreen(0x4C, 0xAF, 0x50);

AppLocalizations strings()
{
    // Falls back to a default-constructed catalogue when none is installed, so the strings never
    // depend on one being present.
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

// The look of a round button; the location button takes it again from each new palette.
void paintRoundButton(QToolButton *button, const QString &icon, const QColor &background, const QColor &foreground)
{
    button->setIcon(materialIcon(icon, foreground, 24));
    // A border radius of half the 48 px size makes the button a circle; when disabled, the
    // background is the same colour lightened by 20%.
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: %2px; border: none; }"
                                         "QToolButton:disabled { background: %3; }")
                              .arg(background.name())
                              .arg(kButtonSize / 2)
                              .arg(background.lighter(120).name()));
}

QToolButton *roundButton(
    QWidget *parent, const QString &objectName, const QString &icon, const QColor &background, const QColor &foreground)
{
    // Parented to the map area so it floats over the map; its position is set only in
    // layoutOverlays.
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setIconSize(QSize(24, 24));
    button->setCursor(Qt::PointingHandCursor);
    paintRoundButton(button, icon, background, foreground);
    return button;
}

const QString kLocationIcon = QStringLiteral("my_location");

} // namespace

MapPage::MapPage(std::optional<GeoPoint> initialCenter, std::optional<QString> initialTag, QWidget *parent)
    : QWidget(parent)
    , m_initialCenter(std::move(initialCenter))
    , m_initialTag(std::move(initialTag))
{
    setObjectName(QStringLiteral("mapPage"));
    setAutoFillBackground(true);

    // This is an ancestor's holder when one was provided; otherwise ownBlocIfNeeded makes one.
    // Both must run before the state connection further down, which only connects when m_bloc is
    // set.
    m_bloc = lookup<MapBloc>(this);
    ownBlocIfNeeded();
    if (sl.isRegistered<MapCameraMemory>())
        m_cameraMemory = sl.get<MapCameraMemory>();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildAppBar();
    layout->addWidget(m_appBar);

    m_mapArea = new QWidget(this);
    m_mapArea->setObjectName(QStringLiteral("mapArea"));
    // The map area has no layout manager: its resize events, caught in eventFilter, are what place
    // the map and its overlays.
    m_mapArea->installEventFilter(this);
    layout->addWidget(m_mapArea, 1);

    m_map = buildMapTileLayer(m_mapArea);
    m_map->setObjectName(QStringLiteral("mapView"));
    m_map->setZoomLimits(kMinZoom, kMaxZoom);
    // The start camera is in place until the map reports ready; m_zoom starts at the same
    // kStartZoom.
    m_map->moveTo({ kStartCenter.latitude, kStartCenter.longitude }, kStartZoom);

    buildSearchField();
    buildButtons();

    m_loadTimer = new QTimer(this);
    m_loadTimer->setSingleShot(true);
    // Each start() while the timer is running restarts the full 500 ms, so a run of camera changes
    // gives a single load.
    m_loadTimer->setInterval(kLoadDelayMs);
    connect(m_loadTimer, &QTimer::timeout, this, &MapPage::_loadMapData);

    m_panelAnimation = new QVariantAnimation(this);
    m_panelAnimation->setDuration(kPanelAnimationMs);
    m_panelAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // Each animated value becomes the panel's shown fraction, and the overlays are placed again,
    // so the panel and the buttons slide together.
    connect(m_panelAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_panelProgress = value.toDouble();
        layoutOverlays();
    });
    connect(m_panelAnimation, &QVariantAnimation::finished, this, [this] {
        // A panel that slid out is dropped; the next selection builds its own.
        if (m_panelProgress <= 0 && m_panel && !m_selectedPoint && !m_selectedChat) {
            m_panel->deleteLater();
            m_panel = nullptr;
        }
    });

    connect(m_map, &map::MapView::ready, this, &MapPage::_onMapReady);
    connect(m_map, &map::MapView::cameraChanged, this, &MapPage::_onMapEvent);
    connect(m_map, &map::MapView::tapped, this, [this](const map::MapTap &tap) {
        // Marker taps are looked up by marker key: a cluster goes to _onClusterTap and a single
        // marker selects its first point. A key that is not found falls through to the general tap
        // handler.
        if (tap.hitMarker() && tap.layerKey == markersLayer) {
            const auto found = m_markerClusters.constFind(tap.markerKey);
            if (found != m_markerClusters.cend()) {
                if (found->isCluster())
                    _onClusterTap(*found);
                else
                    _selectPoint(found->points.first());
                return;
            }
        }
        _onMapTap(tap);
    });

    if (m_bloc) {
        connect(m_bloc, &BlocBase::stateChanged, this, &MapPage::onBlocState);
        // Called once at once, so a state the holder had already loaded before this connection is
        // shown without waiting for the next change.
        onBlocState();
    }
    // Setting the text fires textChanged, so applyQuery filters by the initial tag just as typing
    // would.
    if (m_initialTag)
        m_search->setText(*m_initialTag);
    updateAppBarVisibility();
}

MapPage::~MapPage()
{
    m_loadTimer->stop();
}

void MapPage::ownBlocIfNeeded()
{
    if (m_bloc)
        return;
    // Opened without a holder above it (the right-hand panel, a tool): the page keeps its own.
    m_bloc = provideMapBloc(this);
    if (!m_bloc)
        qCWarning(mapPageLog) << "no MapBloc provided or registered: the map shows no data";
}

MapBloc *MapPage::bloc() const
{
    return m_bloc;
}

_InfoPanel *MapPage::infoPanel() const
{
    return m_panel;
}

bool MapPage::isLoadPending() const
{
    // True while a camera change is still waiting for its load, that is, while the 500 ms wait has
    // not yet ended.
    return m_loadTimer->isActive();
}

// ---- Building

void MapPage::buildAppBar()
{
    // A tab: nothing to go back to.
    m_appBar = new PageAppBar(&AppLocalizations::navMap, QStringLiteral("map"), this);
    m_appBar->setShowsBack(false);
    m_appBar->addAction(new WalletBalanceBadge);
}

void MapPage::buildSearchField()
{
    m_search = new QLineEdit(m_mapArea);
    m_search->setObjectName(QStringLiteral("mapSearchField"));
    keepTranslated(m_search, [search = m_search] { search->setPlaceholderText(strings().mapSearchHint()); });
    m_search->setFixedHeight(48);
    m_search->addAction(materialIcon(QStringLiteral("search"), &ColorScheme::onSurfaceVariant, 20),
        QLineEdit::LeadingPosition);
    // Hidden while the field is empty; applyQuery shows or hides it on each text change.
    m_clearSearch = m_search->addAction(
        materialIcon(QStringLiteral("clear"), &ColorScheme::onSurfaceVariant, 20), QLineEdit::TrailingPosition);
    m_clearSearch->setObjectName(QStringLiteral("mapSearchClear"));
    m_clearSearch->setVisible(false);
    // Clearing emits textChanged with an empty string, which shows all loaded points again and
    // hides this action.
    connect(m_clearSearch, &QAction::triggered, this, [this] { m_search->clear(); });
    connect(m_search, &QLineEdit::textChanged, this, &MapPage::applyQuery);
    m_search->setStyleSheet(QStringLiteral("QLineEdit#mapSearchField { border-radius: 24px; padding: 0 8px; }"));
}

void MapPage::buildButtons()
{
    m_checkinButton = roundButton(
        m_mapArea, QStringLiteral("mapCheckinButton"), QStringLiteral("where_to_vote"), kCheckinGreen, Qt::white);
    keepTranslated(m_checkinButton, [button = m_checkinButton] { button->setToolTip(strings().checkinButton()); });
    // This layout sits on the button itself and centres the spinner over it; setCheckinRunning
    // swaps the icon for the spinner.
    auto *spinnerLayout = new QHBoxLayout(m_checkinButton);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    m_checkinSpinner = new ProgressIndicator(m_checkinButton, 20, 2.5);
    m_checkinSpinner->setObjectName(QStringLiteral("mapCheckinSpinner"));
    m_checkinSpinner->setColor(Qt::white);
    m_checkinSpinner->hide();
    spinnerLayout->addWidget(m_checkinSpinner, 0, Qt::AlignCenter);
    // The task runs detached; _onCheckinPressed itself returns at once when a check-in is already
    // running.
    connect(m_checkinButton, &QToolButton::clicked, this,
        [this] { startDetached(_onCheckinPressed(), QStringLiteral("Map check-in")); });

    // Surface and accent colours are taken from the current palette; changeEvent paints the button
    // again when the palette changes.
    m_locationButton = roundButton(m_mapArea, QStringLiteral("mapLocationButton"), kLocationIcon,
        palette().color(QPalette::Base), palette().color(QPalette::Highlight));
    connect(m_locationButton, &QToolButton::clicked, this,
        [this] { startDetached(_goToCurrentLocation(), QStringLiteral("Map location")); });
}

// ---- Layout

bool MapPage::eventFilter(QObject *watched, QEvent *event)
{
    // The map area's resize places the overlays. The top-level window is watched too, so that
    // window resizes also update the app bar's visibility.
    if (watched == m_mapArea && event->type() == QEvent::Resize) {
        layoutOverlays();
        // The layout around the page has settled by now (the panel came or went with the window's width).
        updateAppBarVisibility();
    } else if (watched == m_window && event->type() == QEvent::Resize) {
        updateAppBarVisibility();
    }
    // Events are never consumed here; the base class decides.
    return QWidget::eventFilter(watched, event);
}

void MapPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The page may be shown under a different top-level window than before, so the filter is moved
    // from the old window to the new one. Because m_window is a QPointer, a window that was
    // deleted reads as null and is skipped.
    if (window() != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window();
        m_window->installEventFilter(this);
    }
    updateAppBarVisibility();
}

void MapPage::updateAppBarVisibility()
{
    m_appBar->setVisible(!inDesktopLayout(this));
}

void MapPage::layoutOverlays()
{
    const int w = m_mapArea->width();
    const int h = m_mapArea->height();
    m_map->setGeometry(0, 0, w, h);
    // 12 px inset on each side; std::max keeps the width at zero or more when the area is narrower
    // than 24 px.
    m_search->setGeometry(12, 12, std::max(0, w - 24), m_search->height());

    // The buttons rise with the panel by as much of it as shows, so they stay above it whatever its height.
    int lift = 0;
    if (m_panel) {
        // heightForWidth lets a panel whose text wraps report the height it needs at this width.
        const int panelHeight
            = m_panel->hasHeightForWidth() ? m_panel->heightForWidth(w) : m_panel->sizeHint().height();
        // Example: a 200 px panel at progress 0.5 gives a lift of 100, so the panel's top sits 100
        // px above the bottom and half of it shows.
        lift = int(std::lround(panelHeight * m_panelProgress));
        m_panel->setGeometry(0, h - lift, w, panelHeight);
        // Hidden at progress 0 so a panel that has slid fully out is not drawn.
        m_panel->setVisible(m_panelProgress > 0);
        m_panel->raise();
    }
    // The round buttons sit on the trailing side, mirrored in right-to-left languages like the rest.
    const int x = isRightToLeft() ? kButtonMargin : w - kButtonMargin - kButtonSize;
    // Example with h = 800 and no panel: the location button sits at y 728 (24 px above the
    // bottom) and the check-in button 12 px above it, at y 668.
    const int locationY = h - 24 - kButtonSize - lift;
    m_locationButton->move(x, locationY);
    m_checkinButton->move(x, locationY - 12 - kButtonSize);
    m_locationButton->raise();
    m_checkinButton->raise();
}

// ---- Loading

void MapPage::_onMapReady()
{
    // Only the first ready signal is acted on; later ones would otherwise move the camera again.
    if (m_mapReady)
        return;
    m_mapReady = true;
    // From here on, zoom changes are compared with the map's real zoom rather than the start
    // value.
    m_zoom = m_map->zoom();
    // Order of choice: an explicit centre at zoom 16, else the remembered camera, else the start
    // area followed by an attempt to move to the device location. In each case the data loads at
    // once instead of waiting for the timer.
    if (m_initialCenter) {
        m_map->moveTo({ m_initialCenter->latitude, m_initialCenter->longitude }, kInitialCenterZoom);
        _loadMapData();
        return;
    }
    if (const std::optional<MapCamera> kept = m_cameraMemory ? m_cameraMemory->camera() : std::nullopt) {
        // Back where the user left the map on an earlier visit.
        m_map->moveTo({ kept->latitude, kept->longitude }, kept->zoom);
        _loadMapData();
        return;
    }
    _loadMapData();
    // The load above covers the start area; if the location is found, the camera move restarts the
    // load timer through _onMapEvent.
    startDetached(_goToCurrentLocation(), QStringLiteral("Map location"));
}

void MapPage::_loadMapData()
{
    // Without a holder there is nothing to ask, and the map stays empty.
    if (!m_bloc)
        return;
    const map::LatLngBounds bounds = m_map->visibleBounds();
    m_bloc->add(LoadMapDataEvent { { bounds.southWest.latitude, bounds.southWest.longitude },
        { bounds.northEast.latitude, bounds.northEast.longitude } });
}

void MapPage::_onMapEvent(map::CameraChangeCause)
{
    // Before the map is ready the camera is still the start area, which is nothing to come back to.
    if (m_mapReady && m_cameraMemory) {
        const map::LatLng centre = m_map->centre();
        m_cameraMemory->remember({ centre.latitude, centre.longitude, m_map->zoom() });
    }
    // Example: going from 12.00 to 12.03 is within the 0.05 jitter and the markers stay as they
    // are; going to 12.10 rebuilds them and stores 12.10. Small steps add up until one comparison
    // goes past the jitter.
    if (std::abs(m_map->zoom() - m_zoom) > kZoomJitter) {
        m_zoom = m_map->zoom();
        updateMarkers();
    }
    // Every kind of camera move (drag, pinch, wheel, double-click, fling, our own) shows a new area, so each
    // restarts the wait; a gesture loads once, after it settled.
    m_loadTimer->start();
}

void MapPage::onBlocState()
{
    if (!m_bloc)
        return;
    // Only MapLoaded states change the page; any other state keeps the last loaded data on screen.
    const auto *loaded = std::get_if<MapLoaded>(&m_bloc->state());
    if (!loaded)
        return;
    m_chats = loaded->chats;
    m_loadedPoints = loaded->points;
    // The filter runs over the unfiltered copy, so a later query change needs no reload.
    m_shownPoints = _filterPoints(m_loadedPoints, m_query);
    updateSquareLayers();
    updateMarkers();
}

void MapPage::applyQuery(const QString &text)
{
    m_query = text;
    m_clearSearch->setVisible(!text.isEmpty());
    // The pins follow the query at once rather than after the next load.
    m_shownPoints = _filterPoints(m_loadedPoints, m_query);
    updateMarkers();
}


void MapPage::changeEvent(QEvent *event)
{
    // The null checks skip change events that arrive before buildButtons has created the buttons.
    if (event->type() == QEvent::LayoutDirectionChange && m_locationButton)
        layoutOverlays();
    // The location button wears the theme's surface and accent.
    if (event->type() == QEvent::PaletteChange && m_locationButton)
        paintRoundButton(
            m_locationButton, kLocationIcon, palette().color(QPalette::Base), palette().color(QPalette::Highlight));
    // An open info panel is built from the catalogue; build it again in the new language.
    if (event->type() == QEvent::LanguageChange && m_panel && (m_selectedPoint || m_selectedChat))
        updatePanel();
    QWidget::changeEvent(event);
}

// ---- Location

QCoro::Task<void> MapPage::_goToCurrentLocation()
{
    // The page can be deleted while the coroutine waits, so `self` is checked after each co_await
    // before any member is touched.
    QPointer<MapPage> self(this);
    LocationService &location = LocationService::instance();
    try {
        const LocationService::Access access = co_await location.ensureAccess();
        // An explicit denial ends the task quietly; any other answer that is not granted shows a
        // hint instead.
        if (!self || access == LocationService::Access::denied)
            co_return;
        if (access != LocationService::Access::granted) {
            // No settings page to open on this platform: say where to look instead.
            showTransientBar(this, strings().locationSettingsHint());
            co_return;
        }
        const DevicePosition position = co_await location.currentPosition();
        if (!self)
            co_return;
        // This move is a camera change like any other, so it goes through _onMapEvent and restarts
        // the load timer.
        m_map->moveTo({ position.latitude, position.longitude }, kLocationZoom);
    } catch (const std::exception &error) {
        // Going to the user's place is a convenience: failures leave the map where it is.
        qCInfo(mapPageLog).noquote() << "current location unavailable:" << error.what();
    }
}

} // namespace moxil
