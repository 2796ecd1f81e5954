/*
 * Draws a chat's territory on an interactive map, with the selected square's panel below it, and
 * sends the user's choices out through the event sink. `rebuildLayers` fills four map layers and
 * two lookup tables, marker key to square and outlines in tap order, which `squareAt` uses to turn
 * a tap into a `SelectSquareEvent`. `update` takes in a newer state from the same load; it always
 * rebuilds the layers but rebuilds the panel only when the selection, the manage right or a
 * present selection calls for it. `placeCamera` fits the territory, and two flags tell its own
 * camera moves apart from the user's, so resizes refit the map only until the user pans or zooms.
 */
#include "presentation/pages/territory/chat_map_content.h"

#include "generated/l10n/app_localizations.h"
#include "map/map_view.h"
#include "presentation/pages/territory/square_actions_panel.h"
#include "presentation/pages/territory/square_info_panel.h"
#include "presentation/widgets/map_tile_layer.h"
#include "presentation/widgets/square_markers.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPolygonF>
#include <QVBoxLayout>

#include <cmath>

namespace moxil {

namespace {

const QString kOwnPolygons = QStringLiteral("owned-squares-polygon-layer");
const QString kOtherPolygons = QStringLiteral("non-owned-squares-polygon-layer");
const QString kOwnMarkers = QStringLiteral("owned-squares-marker-layer");
const QString kOtherMarkers = QStringLiteral("non-owned-squares-marker-layer");
const QColor kRed(0xF4, 0x43, 0x36);
const QColor kGreen(0x4C, 0xAF, 0x50);
constexpr double kMarkerSize = 52;
constexpr double kFitMargin = 32;
// The camera falls back to this centre and zoom when the territory has no usable point.
const map::LatLng kDefaultCentre { 50.5, 30.51 };
constexpr double kDefaultZoom = 15;

// A [latitude, longitude] pair as a map position; none for a malformed one.
std::optional<map::LatLng> toLatLng(const QList<double> &vertex)
{
    // A vertex needs at least two finite numbers; any entries after the second are ignored. For
    // example, [50.1, NaN] is dropped.
    if (vertex.size() < 2 || !std::isfinite(vertex[0]) || !std::isfinite(vertex[1]))
        return std::nullopt;
    return map::LatLng { vertex[0], vertex[1] };
}

QList<map::LatLng> ring(const QList<QList<double>> &vertices)
{
    QList<map::LatLng> points;
    // Each malformed vertex is skipped on its own, so a ring can come out shorter than its input,
    // or empty.
    for (const QList<double> &vertex : vertices) {
        if (const auto point = toLatLng(vertex))
            points << *point;
    }
    return points;
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

QString shortest(double value)
{
    // The shortest exact form keeps marker keys stable and compact; for example, 50.45 prints as
    // "50.45", not "50.450000".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The panel part that fades in when the selection changes.
void fadeIn(QWidget *widget)
{
    // The effect starts fully transparent before it is installed, so the widget never flashes at
    // full opacity first.
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    // The animation is parented to the widget and also deletes itself when stopped, so it does not
    // outlive the panel.
    auto *animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(220);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // The effect goes when done: it would otherwise render the panel through an offscreen pixmap forever.
    QObject::connect(
        animation, &QPropertyAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// A grey, centred label that stands in the panel while no square is selected.
class PanelHint : public QLabel {
public:
    PanelHint(const QString &text, QWidget *parent)
        : QLabel(text, parent)
    {
        setObjectName(QStringLiteral("squarePanelHint"));
        setAlignment(Qt::AlignCenter);
        setMinimumHeight(56);
        setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        // Fills the label with the palette's base colour so the hint has an opaque background over
        // the map area.
        painter.fillRect(rect(), palette().color(QPalette::Base));
        // This painter ends before `QLabel::paintEvent` opens its own painter on the same widget.
        painter.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

ChatMapContent::ChatMapContent(
    const TerritoryManagementLoaded &state, bool canManage, TerritoryEventSink send, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_canManage(canManage)
    , m_send(std::move(send))
{
    setObjectName(QStringLiteral("chatMapContent"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_map = buildMapTileLayer(this);
    m_map->setObjectName(QStringLiteral("chatMapView"));
    m_map->setZoomLimits(12, 19);
    m_map->setInteractive(true);
    layout->addWidget(m_map, 1);

    placeCamera(); // also right once the view has its size (below)
    connect(m_map, &map::MapView::ready, this, &ChatMapContent::placeCamera);
    // Camera changes made inside `placeCamera` are ignored; any other change counts as the user
    // moving the map and stops later refits.
    connect(m_map, &map::MapView::cameraChanged, this, [this] {
        if (!m_placingCamera)
            m_cameraMoved = true;
    });
    // The filter watches the map's resizes; see `eventFilter`.
    m_map->installEventFilter(this);
    connect(m_map, &map::MapView::tapped, this, [this](const map::MapTap &tap) {
        // A tap beside every square sends the placeholder square, which `selection` treats as no
        // selection, so the selection is cleared.
        m_send(SelectSquareEvent { squareAt(tap).value_or(TerritorySquare::placeholder()) });
    });

    m_panelHost = new QWidget(this);
    m_panelHost->setObjectName(QStringLiteral("squarePanelHost"));
    m_panelLayout = new QVBoxLayout(m_panelHost);
    m_panelLayout->setContentsMargins(0, 0, 0, 0);
    m_panelLayout->setSpacing(0);
    layout->addWidget(m_panelHost);

    rebuildLayers();
    // The first panel is built without the fade, since only a change of selection fades in.
    rebuildPanel(false);
}

void ChatMapContent::placeCamera()
{
    // The flag brackets the camera move so the `cameraChanged` signals it causes are not taken for
    // the user's.
    m_placingCamera = true;
    // The fit keeps 32 pixels clear on each side of the territory.
    if (const std::optional<map::LatLngBounds> bounds = territoryBounds(m_state))
        m_map->fitBounds(*bounds, QMarginsF(kFitMargin, kFitMargin, kFitMargin, kFitMargin));
    else
        m_map->moveTo(kDefaultCentre, kDefaultZoom);
    m_placingCamera = false;
    // Reset after placing, so the next resize refits until the user moves the map again.
    m_cameraMoved = false;
}

bool ChatMapContent::eventFilter(QObject *watched, QEvent *event)
{
    // A map of another size shows the territory fitted anew, unless the user has moved it.
    if (watched == m_map && event->type() == QEvent::Resize && !m_cameraMoved)
        placeCamera();
    return QWidget::eventFilter(watched, event);
}

void ChatMapContent::update(const TerritoryManagementLoaded &state, bool canManage)
{
    const std::optional<TerritorySquare> before = selection();
    m_state = state;
    const bool managerChanged = canManage != m_canManage;
    m_canManage = canManage;
    const std::optional<TerritorySquare> after = selection();
    // Squares are compared by their centre coordinates only, so the same square with new data does
    // not count as a new selection.
    const bool selectionChanged = before.has_value() != after.has_value()
        || (before && (before->latitude != after->latitude || before->longitude != after->longitude));
    rebuildLayers();
    // A selection that is still present rebuilds the panel even when unchanged, since the panel is
    // built from a copy of the square and would otherwise show stale data; it fades only on a real
    // change.
    if (selectionChanged || managerChanged || after)
        rebuildPanel(selectionChanged);
}

std::optional<TerritorySquare> ChatMapContent::squareAt(const map::MapTap &tap) const
{
    // Markers are checked first, since they are drawn above every polygon.
    if (tap.hitMarker()) {
        const auto found = m_markerSquares.constFind(tap.markerKey);
        if (found != m_markerSquares.constEnd())
            return *found;
    }
    // The page asks the user to tap a square: anywhere inside its outline counts, not only its flag.
    for (const auto &[outline, square] : m_outlinedSquares) {
        QPolygonF onScreen;
        for (const map::LatLng &vertex : outline)
            onScreen << m_map->toScreen(vertex);
        // Fewer than three points cannot enclose anything. Odd-even filling tests whether the tap
        // falls inside the outline.
        if (onScreen.size() >= 3 && onScreen.containsPoint(tap.screenPosition, Qt::OddEvenFill))
            return square;
    }
    return std::nullopt;
}

std::optional<TerritorySquare> ChatMapContent::selection() const
{
    // The placeholder square sent by an off-square tap counts as no selection.
    if (!m_state.selectedSquare || m_state.selectedSquare->isPlaceholder())
        return std::nullopt;
    return m_state.selectedSquare;
}

QString ChatMapContent::markerKey(const TerritorySquare &square, bool own)
{
    // For example, an owned square at 50.45, 30.5 gets the key "own-square-50.45-30.5".
    return (own ? QStringLiteral("own-square-") : QStringLiteral("other-square-")) + shortest(square.latitude)
        + QLatin1Char('-') + shortest(square.longitude);
}

std::optional<map::LatLngBounds> ChatMapContent::territoryBounds(const TerritoryManagementLoaded &state)
{
    QList<map::LatLng> points;
    // The chat's outlines and every square's vertices are gathered, and malformed vertices are
    // dropped through `ring`.
    for (const Ring &outline : state.chat.polygon)
        points << ring(outline);
    for (const TerritorySquare &square : state.squares)
        points << ring(square.vertices);
    return map::LatLngBounds::around(points);
}

void ChatMapContent::rebuildLayers()
{
    const QColor chatColor = territoryColor(m_state.chat.color);
    const std::optional<TerritorySquare> selected = selection();
    // A square counts as selected when its centre coordinates equal the selection's.
    auto isSelected = [&selected](const TerritorySquare &square) {
        return selected && selected->latitude == square.latitude && selected->longitude == square.longitude;
    };

    // The z-orders 1 to 4 put polygons below markers and other chats' squares above the own
    // squares, within each kind.
    map::MapLayer ownPolygons { kOwnPolygons, 1, {}, {} };
    map::MapLayer otherPolygons { kOtherPolygons, 2, {}, {} };
    map::MapLayer ownMarkers { kOwnMarkers, 3, {}, {} };
    map::MapLayer otherMarkers { kOtherMarkers, 4, {}, {} };
    // The tables are refilled together with the layers, so taps always match what is drawn.
    m_markerSquares.clear();
    m_outlinedSquares.clear();
    QList<std::pair<QList<map::LatLng>, TerritorySquare>> ownOutlines;

    const QString chatColorText = m_state.chat.color;
    const QString chatIcon = m_state.chat.icon;
    for (const TerritorySquare &square : m_state.squares) {
        const QList<map::LatLng> outline = ring(square.vertices);
        // A square without a usable vertex or a finite centre is skipped completely: it is not
        // drawn, not keyed and not tappable.
        if (outline.isEmpty() || !std::isfinite(square.latitude) || !std::isfinite(square.longitude))
            continue;
        const bool chosen = isSelected(square);
        map::MapPolygon polygon;
        polygon.ring = outline;
        map::MapMarker marker;
        marker.key = markerKey(square, square.isOwned);
        marker.position = { square.latitude, square.longitude };
        marker.size = QSizeF(kMarkerSize, kMarkerSize);
        if (square.isOwned) {
            polygon.border = chatColor;
            // The selected square is filled more strongly and drawn with a thicker border: alpha
            // 0.60 and width 5, against 0.35 and width 2.
            polygon.fill = withAlpha(chatColor, chosen ? 0.60 : 0.35);
            polygon.borderWidth = chosen ? 5 : 2;
            // Everything is captured by value, because the marker is painted later, after this
            // loop's locals are gone.
            marker.paint = [square, chatColorText, chatIcon, chatColor, chosen](QPainter &painter, const QRectF &box) {
                paintOwnSquareMarker(painter, box, square, chatColorText, chatIcon, chatColor, chosen);
            };
            ownPolygons.polygons << polygon;
            ownMarkers.markers << marker;
            ownOutlines.append({ outline, square });
        } else {
            // Red marks a square that can be attacked, and green marks any other square not owned.
            const QColor color = square.isAttackable ? kRed : kGreen;
            polygon.border = color;
            polygon.fill = withAlpha(color, chosen ? 0.60 : 0.20);
            polygon.borderWidth = chosen ? 4 : 1.5;
            marker.paint = [square, chosen](QPainter &painter, const QRectF &box) {
                paintOtherSquareMarker(painter, box, square, chosen);
            };
            otherPolygons.polygons << polygon;
            otherMarkers.markers << marker;
            m_outlinedSquares.append({ outline, square }); // drawn above the own squares
        }
        m_markerSquares.insert(marker.key, square);
    }
    // The own squares' outlines go last, matching their lower polygon layer, so `squareAt` tries
    // the topmost outline first.
    m_outlinedSquares.append(ownOutlines);
    m_map->setLayer(ownPolygons);
    m_map->setLayer(otherPolygons);
    m_map->setLayer(ownMarkers);
    m_map->setLayer(otherMarkers);
}

void ChatMapContent::changeEvent(QEvent *event)
{
    // The square panel is built from the catalogue; a new language builds it again for the same square.
    if (event->type() == QEvent::LanguageChange)
        rebuildPanel(false);
    QWidget::changeEvent(event);
}

void ChatMapContent::rebuildPanel(bool selectionChanged)
{
    // `m_panel` is a guarded pointer, so a panel that was already destroyed reads as null and is
    // not deleted twice.
    if (m_panel)
        delete m_panel;
    const std::optional<TerritorySquare> selected = selection();
    if (!selected) {
        const AppLocalizations l10n = AppLocalizations::maybeOf().value_or(AppLocalizations());
        // The hint is shown whenever there is no selection, including just after a tap beside
        // every square.
        m_panel = new PanelHint(l10n.tapSquareForInfo(), m_panelHost);
    } else {
        auto *details = new QWidget(m_panelHost);
        details->setObjectName(QStringLiteral("squareDetails"));
        auto *column = new QVBoxLayout(details);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(new SquareInfoPanel(*selected, territoryColor(m_state.chat.color), details));
        // The actions panel appears only for users who may manage the territory.
        if (m_canManage) {
            auto *actions = new SquareActionsPanel(*selected, details);
            // The square is copied into the handler so the handler does not depend on later
            // states.
            const TerritorySquare square = *selected;
            connect(actions, &SquareActionsPanel::actionChosen, this, [this, square](SquareAction action) {
                switch (action) {
                case SquareAction::upgrade:
                    // Each confirm dialog gets the sink, so a confirmed action is sent out as an
                    // event.
                    showUpgradeConfirmDialog(this, square, m_send);
                    break;
                case SquareAction::add:
                    showAddSquareConfirmDialog(this, square, m_send);
                    break;
                case SquareAction::attack:
                    showAttackConfirmDialog(this, square, m_send);
                    break;
                }
            });
            column->addWidget(actions);
        }
        m_panel = details;
    }
    m_panelLayout->addWidget(m_panel);
    // The panel is added before it fades, so the effect is installed on a widget that is already
    // in the layout.
    if (selectionChanged)
        fadeIn(m_panel);
}

} // namespace moxil
