/*
 * Runs the shared life of the territory previews. restart() bumps a generation and looks up a
 * stored picture in a coroutine; a readable file becomes the painted picture, otherwise
 * buildLiveMap creates a non-interactive map that the subclass configures. When its tiles settle
 * with no failure, scheduleCapture waits out the floor after the first frame, then capture() grabs
 * a PNG, saves it, looks it up again and shows it. Every coroutine compares its generation after
 * each await, so restart() or stop() make work in flight end without effect.
 */
#include "presentation/widgets/map_preview/cached_map_preview.h"
#include "core/utils/log_categories.h"

#include "core/di/provider.h"
#include "core/theme/app_theme.h"
#include "core/utils/background_task.h"
#include "map/map_view.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/widgets/map_tile_layer.h"

#include <QDebug>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace moxil {

namespace {

// Paints the window colour outside the rounded box, over the live map (whose own painting is square).
class CornerMask : public QWidget {
public:
    CornerMask(double radius, QWidget *parent)
        : QWidget(parent)
        , m_radius(radius)
    {
        // Mouse events pass through to the map; no background is drawn, so only the corners are
        // painted.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outside;
        outside.addRect(rect());
        QPainterPath inside;
        inside.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        // The whole rect minus the rounded box leaves just the four corner pieces.
        painter.fillPath(outside.subtracted(inside), palette().color(QPalette::Window));
    }

private:
    double m_radius;
};

} // namespace

CachedMapPreview::CachedMapPreview(double cornerRadius, QWidget *parent)
    : QWidget(parent)
    , m_radius(cornerRadius)
{
    setCursor(Qt::PointingHandCursor);
    m_captureTimer.setSingleShot(true);
    // Checked again at fire time, since tiles may have changed during the wait.
    connect(&m_captureTimer, &QTimer::timeout, this, [this] {
        if (m_map && m_map->visibleTilesSettled() && m_map->visibleTilesFailed() == 0)
            startDetached(capture(m_generation), QStringLiteral("Map snapshot"));
    });
}

CachedMapPreview::~CachedMapPreview() = default;

bool CachedMapPreview::isPending() const
{
    // Stopped or already showing a picture: nothing pending. With no live map the lookup is still
    // running; a live map is pending unless a tile failed.
    if (!m_target || !m_picture.isNull())
        return false;
    return !m_map || m_map->visibleTilesFailed() == 0;
}

void CachedMapPreview::restart(SnapshotTarget target)
{
    // The new generation makes any lookup or capture still in flight return without effect.
    ++m_generation;
    m_captureTimer.stop();
    // Cleared so the new inputs can be snapshotted once.
    m_captured = false;
    m_picture = QImage();
    m_pictureFile.clear();
    m_isDark = target.isDark;
    m_target = std::move(target);
    dropLiveMap();
    update();
    startDetached(lookUpPicture(m_generation), QStringLiteral("Map snapshot lookup"));
}

void CachedMapPreview::stop()
{
    ++m_generation;
    m_captureTimer.stop();
    m_target.reset();
    m_picture = QImage();
    m_pictureFile.clear();
    dropLiveMap();
    update();
}

QCoro::Task<void> CachedMapPreview::lookUpPicture(std::uint64_t generation)
{
    // The widget may be destroyed during an await; members are touched only while it is alive.
    QPointer<CachedMapPreview> alive(this);
    std::optional<QString> file;
    try {
        // The copied function lives in the coroutine frame, so it outlives a target replaced
        // during the await.
        auto lookup = m_target->lookup;
        file = co_await lookup();
    } catch (const std::exception &error) {
        qCDebug(screenLog) << "Map snapshot lookup failed:" << error.what();
    }
    if (!alive || generation != m_generation)
        co_return;
    if (file && loadPicture(*file))
        co_return;
    buildLiveMap();
}

bool CachedMapPreview::loadPicture(const QString &file)
{
    QImage image(file);
    if (image.isNull())
        return false; // an unreadable file: the live map stays, a new snapshot replaces the file
    // Matches grabPng(2), so the picture is shown at its logical size.
    image.setDevicePixelRatio(2);
    m_picture = image;
    m_pictureFile = file;
    m_captureTimer.stop();
    dropLiveMap();
    update();
    emit pictureShown();
    return true;
}

void CachedMapPreview::buildLiveMap()
{
    dropLiveMap();
    // The view follows the app theme itself; the target's theme is set on top, and capture()
    // refuses tiles that differ from it.
    map::MapView *view = buildMapTileLayer(this);
    view->setObjectName(QStringLiteral("mapPreviewLiveMap"));
    view->setInteractive(false);
    view->setDarkTiles(m_isDark);
    view->setGeometry(rect());
    m_map = view;
    configureLiveMap(view);
    // The snapshot floor counts from this first frame.
    connect(view, &map::MapView::ready, this, [this] { m_firstFrame.start(); });
    // With a failed tile no capture is scheduled, and the live map stays.
    connect(view, &map::MapView::tilesSettled, this, [this](int failed) {
        if (failed == 0)
            scheduleCapture();
    });
    connect(view, &map::MapView::tapped, this, [this] { emit tapped(); });
    // The mask is made once and reused; dropLiveMap hides it, and the picture clips itself in
    // paintEvent.
    if (!m_corners)
        m_corners = new CornerMask(m_radius, this);
    m_corners->setGeometry(rect());
    view->show();
    m_corners->show();
    m_corners->raise();
    // After the mask, so the overlays stand above the corners.
    raiseOverlays();
}

void CachedMapPreview::dropLiveMap()
{
    // Deleting clears the QPointer; it is set to null as well.
    if (m_map)
        delete m_map;
    m_map = nullptr;
    if (m_corners)
        m_corners->hide();
}

void CachedMapPreview::scheduleCapture()
{
    if (m_captured || !m_target)
        return;
    // Example: first frame 400 ms ago gives a 1100 ms timer; 2000 ms ago gives 0; no first frame
    // yet gives the full 1500.
    const qint64 waited = m_firstFrame.isValid() ? m_firstFrame.elapsed() : 0;
    m_captureTimer.start(int(qMax<qint64>(0, snapshotFloorMs - waited)));
}

QCoro::Task<void> CachedMapPreview::capture(std::uint64_t generation)
{
    // The timer may fire after new inputs or a dropped map; the passed generation must still be
    // current.
    if (m_captured || !m_map || !m_target || generation != m_generation)
        co_return;
    // The tiles must show the theme the picture will be filed under.
    if (m_map->darkTiles() != m_target->isDark)
        co_return;
    // An empty grab leaves m_captured false, so a later settle can try again.
    const QByteArray png = m_map->grabPng(2);
    if (png.isEmpty())
        co_return;
    // Set before the awaits, so a second settle cannot start another snapshot.
    m_captured = true;
    QPointer<CachedMapPreview> alive(this);
    // The target (file name and theme) is the one this map was built for, whatever happens meanwhile.
    const SnapshotTarget target = *m_target;
    try {
        co_await target.save(png);
    } catch (const std::exception &error) {
        qCDebug(screenLog) << "Map snapshot not stored:" << error.what();
        co_return;
    }
    if (!alive || generation != m_generation)
        co_return;
    std::optional<QString> file;
    try {
        // The file is looked up again after saving so the shown picture comes from the stored
        // file.
        file = co_await target.lookup();
    } catch (const std::exception &) {
        co_return;
    }
    if (!alive || generation != m_generation || !file)
        co_return;
    loadPicture(*file);
}

void CachedMapPreview::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The theme was switched: the tiles and the picture of the other theme go.
    if (event->type() == QEvent::PaletteChange)
        setIsDark(AppTheme::isDark());
}

void CachedMapPreview::paintEvent(QPaintEvent *)
{
    // Without a picture nothing is painted here; the live map child paints itself.
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.setClipPath(box);
    painter.fillRect(rect(), m_isDark ? Qt::black : Qt::white);
    // Filled and centred, keeping the picture's aspect: a picture taken at another size is cropped at the
    // edges (the territory stays in the middle), never stretched and never banded.
    const QSizeF shown = m_picture.deviceIndependentSize().scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    const QRectF target(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    painter.drawImage(target, m_picture);
}

void CachedMapPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_map)
        m_map->setGeometry(rect());
    if (m_corners)
        m_corners->setGeometry(rect());
}

void CachedMapPreview::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a release inside the box with a target taps; the live map reports its own taps through
    // MapView::tapped.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_target)
        emit tapped();
    QWidget::mouseReleaseEvent(event);
}

void CachedMapPreview::openChatMap(QWidget *from, const QString &chatKey)
{
    // A null widget or an empty key opens nothing.
    if (!from || chatKey.isEmpty())
        return;
    openPage(
        from, { routerFor(from).namedLocation(QStringLiteral("chat-map"), { { QStringLiteral("chatId"), chatKey } }) });
}

} // namespace moxil
