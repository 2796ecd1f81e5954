#include "map/map_test_fixture.h"

#include "support/wait.h"

#include <QPainter>
#include <QSignalSpy>

#include <mutex>

using namespace moxil::map;
using moxil::test::eventually;
using moxil::test::MapTest;
using moxil::test::TileServer;

namespace {

using namespace std::chrono_literals;

using TileLoading = MapTest;

// At zoom 0 a 256 x 256 view centred on (0, 0) shows exactly the one world tile.
const TileId world { 0, 0, 0 };

// Reads the int argument of each tilesSettled emission, in emission order.
QList<int> settledValues(const QSignalSpy &spy)
{
    QList<int> values;
    for (const QList<QVariant> &args : spy)
        values.append(args.at(0).toInt());
    return values;
}

TEST_F(TileLoading, VisibleTilesSettleWithEveryRequestCarryingTheUserAgent)
{
    // At zoom 1 the world is 512 pixels wide, so a 512 x 512 view centred on (0, 0) shows all four
    // tiles.
    auto view = makeView({ 512, 512 }, { 0, 0 }, 1);
    QSignalSpy settled(view.get(), &MapView::tilesSettled);
    ASSERT_TRUE(settled.wait(5000));
    EXPECT_EQ(settledValues(settled), QList<int> { 0 });
    EXPECT_TRUE(view->visibleTilesSettled());
    EXPECT_EQ(view->visibleTilesFailed(), 0);
    EXPECT_EQ(server.requests(), 4); // zoom 1 has four tiles, all visible
    // Every request carried the source's user agent, so the set holds that one value.
    EXPECT_EQ(server.userAgents(), QSet<QByteArray> { source().userAgent });

    // A second view of the same source settles from memory without asking the server again.
    auto second = std::make_unique<MapView>(source());
    QSignalSpy secondSettled(second.get(), &MapView::tilesSettled);
    second->resize(512, 512);
    second->moveTo({ 0, 0 }, 1);
    second->show();
    ASSERT_TRUE(secondSettled.wait(5000));
    EXPECT_EQ(settledValues(secondSettled), QList<int> { 0 });
    // Still four requests in all: the second view asked the server for nothing.
    EXPECT_EQ(server.requests(), 4);

    // A later camera move settles again.
    settled.clear();
    view->moveTo({ 40, 30 }, 6);
    ASSERT_TRUE(settled.wait(5000));
    EXPECT_EQ(settled.last().at(0).toInt(), 0);
}

TEST_F(TileLoading, FailedTileIsReportedThenRetriedAfterBackOff)
{
    // The world tile fails its next two requests and then falls back to the server-wide image
    // mode.
    server.setTileMode(world, TileServer::Mode::fail, 2);
    auto view = std::make_unique<MapView>(source());
    // Short retry delays keep the whole back-off well within the time that eventually waits.
    view->tileStore().setRetryDelays(50ms, 200ms);
    QSignalSpy settled(view.get(), &MapView::tilesSettled);
    view->resize(256, 256);
    view->moveTo({ 0, 0 }, 0);
    view->show();
    ASSERT_TRUE(eventually([&] { return settledValues(settled).contains(0); }));
    EXPECT_EQ(settledValues(settled), (QList<int> { 1, 0 })); // failed, then drawn after the retries
    // Three requests: the two failures and the retry that succeeded.
    EXPECT_EQ(server.requests(world), 3);
    EXPECT_EQ(view->visibleTilesFailed(), 0);
}

// A function-local static gives the message handler somewhere to store warnings, because it is a
// plain function pointer and cannot capture.
QStringList &warnings()
{
    static QStringList list;
    return list;
}

// Keeps only warnings; other message types are dropped while this handler is installed.
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        warnings().append(text);
}

TEST_F(TileLoading, BodyThatIsNotAnImageFailsAndIsLogged)
{
    server.setTileMode(world, TileServer::Mode::garbage);
    warnings().clear();
    // The previous handler is saved and put back right after the wait, before any assertion can
    // return from the test early.
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    auto view = makeView({ 256, 256 }, { 0, 0 }, 0);
    QSignalSpy settled(view.get(), &MapView::tilesSettled);
    const bool done = settled.wait(5000);
    qInstallMessageHandler(previous);
    ASSERT_TRUE(done);
    EXPECT_EQ(settledValues(settled), QList<int> { 1 });
    EXPECT_EQ(view->visibleTilesFailed(), 1);
    EXPECT_TRUE(warnings().join('\n').contains("not an image")) << warnings().join('\n').toStdString();
    // Nothing but the background is drawn where the tile failed.
    EXPECT_EQ(view->renderImage(1).pixelColor(128, 128), QColor(0xE0, 0xE0, 0xE0));
}

TEST_F(TileLoading, RequestsOfTilesLeavingTheViewAreAborted)
{
    server.setMode(TileServer::Mode::stall);
    auto view = makeView({ 512, 512 }, { 59.43, 24.75 }, 12);
    // A 512 x 512 view needs at least four tiles, so waiting for four stalls makes sure requests
    // are in flight before the move.
    ASSERT_TRUE(eventually([&] { return server.stalled() >= 4; }));
    EXPECT_GT(view->tileStore().pendingRequests(), 0);

    server.setMode(TileServer::Mode::image);
    QSignalSpy settled(view.get(), &MapView::tilesSettled);
    view->moveTo({ -33.87, 151.21 }, 12); // far away: none of the stalled tiles is wanted now
    // A stalled socket counts as closed when it disconnects, so equality means the client dropped
    // every stalled request.
    ASSERT_TRUE(eventually([&] { return server.stalledClosed() == server.stalled(); }));
    ASSERT_TRUE(settled.wait(5000)); // the new area loads although the old requests never answered
    EXPECT_EQ(settledValues(settled), QList<int> { 0 });
}

TEST_F(TileLoading, SecondStoreOnTheSameFolderLoadsFromDisk)
{
    // Tile ids are written as zoom, x, y, the same order the server builds from the request path.
    const QList<TileId> tiles { { 3, 4, 2 }, { 3, 5, 2 } };
    QObject client;
    {
        TileStore first(source(), cacheDir.path());
        QSignalSpy ready(&first, &TileStore::tileReady);
        first.setWanted(&client, tiles);
        ASSERT_TRUE(eventually([&] { return ready.size() == 2; }));
    }
    EXPECT_EQ(server.requests(), 2);
    TileStore second(source(), cacheDir.path());
    QSignalSpy ready(&second, &TileStore::tileReady);
    second.setWanted(&client, tiles);
    ASSERT_TRUE(eventually([&] { return ready.size() == 2; }));
    EXPECT_EQ(server.requests(), 2);
    // tileReady carries the image as its second argument; the server's default colour is white.
    EXPECT_EQ(ready.first().at(1).value<QImage>().pixelColor(10, 10), QColor(Qt::white));
}

TEST_F(TileLoading, DarkTilesAreInvertedButLayersKeepTheirColours)
{
    // White tiles become black when inverted, which makes dark mode visible at a pixel outside the
    // polygon.
    server.setColour(Qt::white);
    auto view = makeView({ 256, 256 }, { 0, 0 }, 0);
    QSignalSpy settled(view.get(), &MapView::tilesSettled);
    ASSERT_TRUE(settled.wait(5000));
    MapLayer squares;
    squares.key = "squares";
    squares.polygons.append(
        MapPolygon { { { -40, -40 }, { 40, -40 }, { 40, 40 }, { -40, 40 } }, QColor(200, 30, 40), {}, 0 });
    view->setLayer(squares);

    const QImage light = view->renderImage(1);
    EXPECT_EQ(light.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(light.pixelColor(128, 128), QColor(200, 30, 40));

    view->setDarkTiles(true);
    // Scale 2 renders the 256 x 256 view as a 512 x 512 image, so the centre pixel moves from 128
    // to 256.
    const QImage dark = view->renderImage(2);
    ASSERT_EQ(dark.size(), QSize(512, 512));
    EXPECT_EQ(dark.pixelColor(10, 10), QColor(Qt::black));
    EXPECT_EQ(dark.pixelColor(256, 256), QColor(200, 30, 40));

    const QByteArray png = view->grabPng(2);
    EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(512, 512));
}

TEST_F(TileLoading, MissingTileShowsItsParentScaledUp)
{
    server.setColour(QColor(10, 120, 200));
    auto view = makeView({ 256, 256 }, { 0, 0 }, 0);
    QSignalSpy settled(view.get(), &MapView::tilesSettled);
    ASSERT_TRUE(settled.wait(5000));
    server.setMode(TileServer::Mode::stall);
    view->moveTo({ 0, 0 }, 1); // the four children stall; the world tile stands in
    // One pass of the event loop lets the view request the children and repaint, while the stalled
    // requests cannot settle.
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->visibleTilesSettled());
    EXPECT_EQ(view->renderImage(1).pixelColor(60, 60), QColor(10, 120, 200));
}

TEST_F(TileLoading, ArrivingTilesFadeInAndTheViewSaysSoUntilItsFramesShowThem)
{
    const QColor parentColour(10, 120, 200);
    const QColor childColour(220, 180, 20);
    server.setColour(parentColour);
    auto view = makeView({ 256, 256 }, { 0, 0 }, 0);
    QSignalSpy settled(view.get(), &MapView::tilesSettled);
    ASSERT_TRUE(settled.wait(5000));
    // The world tile's own fade-in must finish first, so the check below starts from a still view.
    ASSERT_TRUE(eventually([&] { return !view->isAnimating(); }));

    // The four children arrive and fade in over their parent, scaled up.
    server.setColour(childColour);
    settled.clear();
    view->moveTo({ 0, 0 }, 1);
    ASSERT_TRUE(settled.wait(5000));
    const QPoint inside(60, 60);
    // Once the view says it is at rest, its frames are the map's picture, whatever the timing.
    const bool animating = view->isAnimating();
    const QColor seenNow = view->grab().toImage().pixelColor(inside);
    if (!animating) {
        EXPECT_EQ(seenNow, childColour);
    }
    ASSERT_TRUE(eventually([&] { return !view->isAnimating(); }));
    EXPECT_EQ(view->grab().toImage().pixelColor(inside), childColour);
    EXPECT_EQ(view->renderImage(1).pixelColor(inside), childColour);
}

} // namespace
