/*
 * Builds the small event map under a territory message. The constructor fixes size and tap, then
 * startOver hands the base class a snapshot target keyed by chat id, message id and theme, with
 * lookup and save both going through MapImageCache under those three keys. When no stored picture
 * is found, the base calls configureLiveMap, which centres on the event's position and draws
 * eventPolygons. setIsDark starts over only when the theme really flips.
 */
#include "presentation/widgets/map_preview/cached_event_map_widget.h"

#include "core/utils/map_image_cache.h"
#include "domain/entities/square_grid.h"
#include "map/map_view.h"
#include "presentation/widgets/square_markers.h"

#include <cmath>

namespace moxil {

namespace {
constexpr double kZoom = 12.5;

// Takes the colour by value, so the caller's colour keeps its own alpha.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}
} // namespace

CachedEventMapWidget::CachedEventMapWidget(SystemEventData eventData, QString chatId, QString messageId,
    QString chatIdForNavigation, bool isDark, QWidget *parent)
    : CachedMapPreview(12, parent)
    , m_eventData(std::move(eventData))
    , m_chatId(std::move(chatId))
    , m_messageId(std::move(messageId))
    , m_chatIdForNavigation(std::move(chatIdForNavigation))
{
    setObjectName(QStringLiteral("cachedEventMap"));
    setFixedSize(220, 150);
    // Navigation uses m_chatIdForNavigation, while the snapshot is keyed by m_chatId.
    connect(this, &CachedMapPreview::tapped, this, [this] { openChatMap(this, m_chatIdForNavigation); });
    startOver(isDark);
}

void CachedEventMapWidget::setIsDark(bool dark)
{
    // Same theme: the shown picture or live map stays.
    if (dark != isDark())
        startOver(dark);
}

void CachedEventMapWidget::startOver(bool dark)
{
    SnapshotTarget target;
    target.isDark = dark;
    // The lambdas capture copies of the ids and the theme, so each target stays tied to the inputs
    // it was made for.
    target.lookup
        = [chat = m_chatId, message = m_messageId, dark] { return MapImageCache::getCachedFile(chat, message, dark); };
    target.save = [chat = m_chatId, message = m_messageId, dark](
                      QByteArray png) { return MapImageCache::saveImage(chat, message, dark, std::move(png)); };
    restart(std::move(target));
}

QList<map::MapPolygon> CachedEventMapWidget::eventPolygons(const SystemEventData &eventData)
{
    QList<map::MapPolygon> polygons;
    const QColor color = territoryColor(eventData.chatColor.value_or(QString()));
    std::optional<GeoPoint> ownCentre;
    // Both coordinates must be present and finite; otherwise no cell is drawn as the event's own.
    if (eventData.lat && eventData.lng && std::isfinite(*eventData.lat) && std::isfinite(*eventData.lng)) {
        try {
            ownCentre = squaregrid::squareCentre(GeoPoint { *eventData.lat, *eventData.lng });
        } catch (const std::exception &) {
            ownCentre.reset(); // out of range: no cell stands out
        }
    }
    // Squares with a non-finite latitude or longitude are skipped; an absent list draws nothing.
    for (const SystemSquare &square : eventData.squares.value_or(QList<SystemSquare>())) {
        if (!std::isfinite(square.lat) || !std::isfinite(square.lng))
            continue;
        const double h = squaregrid::halfCell;
        map::MapPolygon polygon;
        // Four corners at plus or minus h around the square's position, in the order SW, NW, NE,
        // SE.
        polygon.ring = { { square.lat - h, square.lng - h }, { square.lat + h, square.lng - h },
            { square.lat + h, square.lng + h }, { square.lat - h, square.lng + h } };
        // Compared through sameCentre on the grid rather than by exact equality of the doubles.
        const bool own = ownCentre && squaregrid::sameCentre(GeoPoint { square.lat, square.lng }, *ownCentre);
        // Own cell: fill alpha 0.55, full-colour border 2.5 wide; every other cell: fill 0.18,
        // border alpha 0.45, width 1.
        polygon.fill = withAlpha(color, own ? 0.55 : 0.18);
        polygon.border = own ? color : withAlpha(color, 0.45);
        polygon.borderWidth = own ? 2.5 : 1;
        polygons << polygon;
    }
    return polygons;
}

void CachedEventMapWidget::configureLiveMap(map::MapView *view)
{
    // Without a position the camera is not moved, but the squares are still laid.
    if (m_eventData.lat && m_eventData.lng)
        view->moveTo({ *m_eventData.lat, *m_eventData.lng }, kZoom);
    view->setLayer({ QStringLiteral("event-squares-layer"), 1, eventPolygons(m_eventData), {} });
}

} // namespace moxil
