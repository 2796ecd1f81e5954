/*
 * Shows one point on a map in two forms: an inline, non-interactive 200-pixel preview with a
 * fullscreen button, and an interactive full-page map with a close button. showPointOnMap sets up
 * both the same way, with one layer holding one pin centred at zoom 16; only the pin size differs
 * (40 against 48). Each widget keeps its map filling its rect, places its round button on resize
 * (mirrored for right-to-left layouts), and sets the tooltip at construction and on a language
 * change.
 */
#include "presentation/pages/point/point_map_preview.h"

#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"
#include "map/map_view.h"
#include "presentation/pages/point/pushed_page.h"
#include "presentation/widgets/map_tile_layer.h"
#include "presentation/widgets/point_marker_widget.h"

#include <QEvent>

#include <QPainter>
#include <QToolButton>
#include <algorithm>

namespace moxil {

namespace {

constexpr double kPointZoom = 16;

// A border radius of half the size makes the button a circle; a size of 36 gives 18px. HexArgb
// keeps the background's alpha.
QToolButton *roundButton(const QString &objectName, const QString &iconName, const QColor &background,
    const QColor &foreground, int size, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(materialIcon(iconName, foreground, 20));
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(size, size);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: %2px; }")
                              .arg(background.name(QColor::HexArgb))
                              .arg(size / 2));
    return button;
}

} // namespace

void showPointOnMap(map::MapView *view, const Point &point, double pinSize)
{
    view->setBackgroundColor(QColor(0xE0, 0xE0, 0xE0));
    map::MapMarker marker;
    marker.key = QString::number(point.id);
    // Coordinates are clamped so out-of-range values still place the pin inside the map; a
    // latitude of 89 becomes 85.
    marker.position
        = map::LatLng { std::clamp(point.latitude, -85.0, 85.0), std::clamp(point.longitude, -180.0, 180.0) };
    marker.size = pinMetrics(pinSize).box;
    // Anchoring at (0.5, 1.0) puts the bottom centre of the pin's box on the position, so the
    // pin's tip marks the spot.
    marker.anchor = QPointF(0.5, 1.0);
    marker.tappable = false;
    // Colour and emoji are copied into the paint lambda, so the marker does not refer to `point`
    // after this function returns.
    const QColor colour = pinColor(point.color);
    const QString emoji = point.emoji;
    marker.paint
        = [colour, emoji](QPainter &painter, const QRectF &box) { paintPointPin(painter, box, colour, emoji); };
    map::MapLayer layer;
    layer.key = QStringLiteral("point");
    layer.z = 10;
    layer.markers.append(marker);
    view->setLayer(layer);
    view->moveTo(marker.position, kPointZoom);
}

PointMapPreview::PointMapPreview(const Point &point, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pointMapPreview"));
    setFixedHeight(200);
    m_map = buildMapTileLayer(this);
    m_map->setObjectName(QStringLiteral("pointMapPreviewMap"));
    m_map->setInteractive(false);
    showPointOnMap(m_map, point, 40);
    m_fullscreen = roundButton(QStringLiteral("pointMapFullscreenButton"), QStringLiteral("fullscreen"),
        QColor(255, 255, 255, 230), QColor(0x42, 0x42, 0x42), 36, this);
    connect(m_fullscreen, &QToolButton::clicked, this, &PointMapPreview::fullscreenRequested);
    // A null event sets the first tooltip and skips the base handler, which must not receive null.
    changeEvent(nullptr);
}

void PointMapPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_map->setGeometry(rect());
    // Bottom trailing corner with an 8px inset. Left-to-right at width 400: x = 400 - 8 - 36 =
    // 356; right-to-left: x = 8.
    const int x = layoutDirection() == Qt::RightToLeft ? 8 : width() - 8 - m_fullscreen->width();
    m_fullscreen->move(x, height() - 8 - m_fullscreen->height());
    // The map was created first, so the button is raised to stay above it.
    m_fullscreen->raise();
}

void PointMapPreview::changeEvent(QEvent *event)
{
    if (!event || event->type() == QEvent::LanguageChange)
        m_fullscreen->setToolTip(AppLocalizations::of().pointFullscreenMap());
    if (event)
        QWidget::changeEvent(event);
}

PointFullscreenMapPage::PointFullscreenMapPage(const Point &point, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pointFullscreenMapPage"));
    m_map = buildMapTileLayer(this);
    m_map->setObjectName(QStringLiteral("pointFullscreenMap"));
    m_map->setInteractive(true);
    showPointOnMap(m_map, point, 48);
    m_close = roundButton(
        QStringLiteral("pointFullscreenMapClose"), QStringLiteral("close"), QColor(0, 0, 0, 138), Qt::white, 40, this);
    connect(m_close, &QToolButton::clicked, this, [this] { closePointPage(this); });
    // Sets the close tooltip once, the same way as the preview's constructor.
    changeEvent(nullptr);
}

void PointFullscreenMapPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_map->setGeometry(rect());
    // Top leading corner: x = 8 left-to-right, the right edge minus 8 and the button width for
    // right-to-left.
    const int x = layoutDirection() == Qt::RightToLeft ? width() - 8 - m_close->width() : 8;
    m_close->move(x, 8);
    // Inside the right-hand panel the panel's own back step closes the page.
    m_close->setVisible(isCoveringPointPage(this));
    m_close->raise();
}

void PointFullscreenMapPage::changeEvent(QEvent *event)
{
    if (!event || event->type() == QEvent::LanguageChange)
        m_close->setToolTip(AppLocalizations::of().pointMapClose());
    if (event)
        QWidget::changeEvent(event);
}

} // namespace moxil
