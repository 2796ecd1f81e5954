/*
 * Shows a chat's territory preview with a placeholder and an "Open" chip as overlays. startOver
 * decides between the placeholder (no squares and no outline, after stop()) and a snapshot target
 * keyed by chat id, update time and theme. When no stored picture exists, configureLiveMap draws
 * the squares with vertex lists and fits the camera through fitBounds. placeChip puts the chip at
 * the lower trailing corner after resizes, layout-direction changes, language changes and each
 * rebuild.
 */
#include "presentation/widgets/map_preview/cached_info_map_widget.h"

#include "core/theme/material_icons.h"
#include "core/utils/map_image_cache.h"
#include "generated/l10n/app_localizations.h"
#include "map/map_view.h"
#include "presentation/widgets/keep_translated.h"
#include "presentation/widgets/square_markers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

namespace moxil {

namespace {

constexpr double kMargin = 32;
const map::LatLng kStartCentre { 50.5, 30.51 };
constexpr double kStartZoom = 13;

std::optional<map::LatLng> toLatLng(const Vertex &vertex)
{
    // A vertex needs at least two finite numbers, read as latitude then longitude; further entries
    // are ignored.
    if (vertex.size() < 2 || !std::isfinite(vertex[0]) || !std::isfinite(vertex[1]))
        return std::nullopt;
    return map::LatLng { vertex[0], vertex[1] };
}

QList<map::LatLng> points(const Ring &ring)
{
    // Unreadable vertices are dropped, so a ring may come out shorter or empty.
    QList<map::LatLng> result;
    for (const Vertex &vertex : ring) {
        if (const auto point = toLatLng(vertex))
            result << *point;
    }
    return result;
}

bool hasTerritory(const Chat &chat)
{
    return !chat.squares.isEmpty() || !chat.polygon.isEmpty();
}

QString version(const Chat &chat)
{
    // The update time in microseconds as a decimal string, so any change of it gives a new cache
    // key.
    return QString::number(chat.updatedAt.micros());
}

} // namespace

CachedInfoMapWidget::CachedInfoMapWidget(Chat chat, bool isDark, QWidget *parent)
    : CachedMapPreview(8, parent)
    , m_chat(std::move(chat))
{
    setObjectName(QStringLiteral("cachedInfoMap"));
    setFixedHeight(200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Transparent for mouse, so a click passes to the preview; with no target, mouseReleaseEvent
    // emits no tap.
    m_placeholder = new QLabel(this);
    keepTranslated(m_placeholder,
        [label = m_placeholder] { label->setText(translated(&AppLocalizations::locationMapPlaceholder)); });
    m_placeholder->setObjectName(QStringLiteral("mapPreviewPlaceholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setWordWrap(true);
    m_placeholder->setStyleSheet(QStringLiteral("QLabel { color: #9E9E9E; border: 1px solid #BDBDBD;"
                                                " border-radius: 8px; }"));
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Also transparent for mouse: a click on the chip counts as a tap on the preview.
    m_chip = new QWidget(this);
    m_chip->setObjectName(QStringLiteral("mapPreviewOpenChip"));
    m_chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_chip->setAttribute(Qt::WA_StyledBackground);
    m_chip->setStyleSheet(QStringLiteral("#mapPreviewOpenChip { background: rgba(0, 0, 0, 140); border-radius: 12px; }"
                                         " QLabel { color: white; font-size: 12px; background: transparent; }"));
    auto *chipLayout = new QHBoxLayout(m_chip);
    chipLayout->setContentsMargins(8, 4, 10, 4);
    chipLayout->setSpacing(4);
    auto *icon = new QLabel(m_chip);
    icon->setPixmap(materialPixmap(QStringLiteral("open_in_full"), Qt::white, 14, devicePixelRatioF()));
    chipLayout->addWidget(icon);
    auto *label = new QLabel(m_chip);
    // The chip is placed by hand, so it takes the width of each language's word again.
    keepTranslated(label, [this, label] {
        label->setText(translated(&AppLocalizations::openMap));
        placeChip();
    });
    label->setObjectName(QStringLiteral("mapPreviewOpenLabel"));
    chipLayout->addWidget(label);
    // Sized once here so the chip has a size before its first placement.
    m_chip->adjustSize();

    connect(this, &CachedMapPreview::tapped, this, [this] { openChatMap(this, QString::number(m_chat.id)); });
    startOver(isDark);
}

bool CachedInfoMapWidget::showsPlaceholder() const
{
    // Uses isHidden rather than isVisible, so the answer holds before the widget itself is shown.
    return !m_placeholder->isHidden();
}

void CachedInfoMapWidget::setChat(Chat chat)
{
    // Only the id, the update time or whether there is any territory start over; other fields are
    // just replaced and used by the next live map.
    const bool changed
        = chat.id != m_chat.id || chat.updatedAt != m_chat.updatedAt || hasTerritory(chat) != hasTerritory(m_chat);
    m_chat = std::move(chat);
    if (changed)
        startOver(isDark());
}

void CachedInfoMapWidget::setIsDark(bool dark)
{
    // While the placeholder shows, any call runs startOver, which checks the territory again.
    if (dark != isDark() || showsPlaceholder())
        startOver(dark);
}

void CachedInfoMapWidget::startOver(bool dark)
{
    if (!hasTerritory(m_chat)) {
        // stop() drops the target, so nothing is stored and taps are not emitted.
        stop();
        m_placeholder->setGeometry(rect());
        m_placeholder->show();
        m_chip->hide();
        return;
    }
    m_placeholder->hide();
    m_chip->show();
    SnapshotTarget target;
    target.isDark = dark;
    target.lookup = [chat = QString::number(m_chat.id), v = version(m_chat), dark] {
        return MapImageCache::getCachedInfoFile(chat, v, dark);
    };
    target.save = [chat = QString::number(m_chat.id), v = version(m_chat), dark](
                      QByteArray png) { return MapImageCache::saveInfoImage(chat, v, dark, std::move(png)); };
    restart(std::move(target));
    // The lookup is still running here; buildLiveMap raises the overlays again once a live map
    // exists.
    raiseOverlays();
}

std::optional<map::LatLngBounds> CachedInfoMapWidget::fitBounds(const Chat &chat)
{
    QList<map::LatLng> all;
    // Each square gives its vertices, or its centre when it has no vertex list; for two
    // centre-only squares the box spans the two centres.
    for (const ChatSquare &square : chat.squares) {
        if (square.vertices)
            all << points(*square.vertices);
        else if (std::isfinite(square.latitude) && std::isfinite(square.longitude))
            all << map::LatLng { square.latitude, square.longitude };
    }
    // The outline is used only when the squares gave no point at all.
    if (all.isEmpty()) {
        for (const Ring &ring : chat.polygon)
            all << points(ring);
    }
    return map::LatLngBounds::around(all);
}

void CachedInfoMapWidget::configureLiveMap(map::MapView *view)
{
    const QColor color = territoryColor(m_chat.color);
    QColor fill = color;
    fill.setAlphaF(0.30);
    map::MapLayer layer { QStringLiteral("info-squares-layer"), 1, {}, {} };
    for (const ChatSquare &square : m_chat.squares) {
        // Centre-only squares are not drawn, though they still count for the camera's box.
        if (!square.vertices)
            continue;
        const QList<map::LatLng> ring = points(*square.vertices);
        if (ring.isEmpty())
            continue;
        layer.polygons << map::MapPolygon { ring, fill, color, 2, false };
    }
    view->setLayer(layer);
    // The start camera is set first, so the map has a camera even when fitBounds yields nothing.
    view->moveTo(kStartCentre, kStartZoom);
    if (const auto bounds = fitBounds(m_chat))
        view->fitBounds(*bounds, QMarginsF(kMargin, kMargin, kMargin, kMargin));
}

void CachedInfoMapWidget::raiseOverlays()
{
    // A hidden chip (placeholder state) is neither placed nor raised.
    if (m_chip && !m_chip->isHidden()) {
        placeChip();
        m_chip->raise();
    }
}

void CachedInfoMapWidget::placeChip()
{
    m_chip->adjustSize();
    // The lower trailing corner: the right one left to right, the left one right to left.
    const int x = layoutDirection() == Qt::RightToLeft ? 8 : width() - m_chip->width() - 8;
    m_chip->move(x, height() - m_chip->height() - 8);
}

void CachedInfoMapWidget::changeEvent(QEvent *event)
{
    CachedMapPreview::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        placeChip();
}

void CachedInfoMapWidget::resizeEvent(QResizeEvent *event)
{
    CachedMapPreview::resizeEvent(event);
    // The placeholder covers the whole box at every size.
    m_placeholder->setGeometry(rect());
    placeChip();
}

} // namespace moxil
