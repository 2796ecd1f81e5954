// The map widget's hot paths, on a 1280 x 800 view over tiles from a loopback tile server:
//
//   BM_PanBareTiles       a frame (camera move + full repaint) of a drag session: pans at six wheel zooms,
//                         over tiles already in memory
//   BM_PanWithLayers      the same frames with 2,000 square polygons and 500 painted markers on top
//   BM_PinchBareTiles     frames of a pinch: a new fractional zoom every frame
//   BM_PinchWithLayers    the same with the polygons and markers
//   BM_ShowFromDiskCache  a new view shown until every visible tile is drawn, all tiles from the disk cache
//                         (network_requests counts the requests the tile server saw meanwhile: 0)
//
// Compare the median per-frame times of each pair.

#include "widget_bench_main.h"
#include "map/map_view.h"
#include "map/tile_store.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace moxil::map;

namespace {

const LatLng home { 59.43, 24.75 };

// Answers every "/{z}/{x}/{y}.png" with a cacheable tile whose shade depends on the tile.
class LoopbackTiles : public QObject {
public:
    LoopbackTiles()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString urlTemplate() const
    {
        return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(server.serverPort());
    }
    int requests = 0;

private:
    void serve(QTcpSocket *socket)
    {
        QByteArray &buffer = buffers[socket];
        buffer += socket->readAll();
        for (qsizetype end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
            const QByteArray path = buffer.left(end).split(' ').value(1);
            buffer.remove(0, end + 4);
            ++requests;
            QImage image(tileSize, tileSize, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(int(qHash(path) % 360), 40, 235));
            QPainter painter(&image);
            painter.setPen(Qt::darkGray);
            painter.drawRect(0, 0, tileSize - 1, tileSize - 1);
            painter.drawText(image.rect(), Qt::AlignCenter, QString::fromLatin1(path));
            painter.end();
            QByteArray png;
            QBuffer out(&png);
            out.open(QIODevice::WriteOnly);
            image.save(&out, "PNG");
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nCache-Control: max-age=86400\r\n"
                          "Content-Length: "
                + QByteArray::number(png.size()) + "\r\n\r\n" + png);
        }
    }
    QTcpServer server;
    QHash<QTcpSocket *, QByteArray> buffers;
};

// Runs `start` and waits until the view reports its visible tiles settled; false on a time-out.
template<typename Start> bool startAndSettle(MapView &view, Start start)
{
    QEventLoop loop;
    bool settled = false;
    const auto connection = QObject::connect(&view, &MapView::tilesSettled, &loop, [&] {
        settled = true;
        loop.quit();
    });
    start();
    if (!settled) {
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QObject::disconnect(connection);
    return settled;
}

struct Camera {
    LatLng centre;
    double zoom;
};

// A drag session: at each of six zooms (wheel steps), twenty frames of pan along a circle of 200 px.
QList<Camera> panSequence()
{
    QList<Camera> cameras;
    for (double zoom : { 13.0, 12.0, 14.0, 13.0, 12.5, 13.5 }) {
        const QPointF middle = mercator::project(home, zoom);
        for (int i = 0; i < 20; ++i) {
            const double t = i / 20.0 * 2 * M_PI;
            cameras.append({ mercator::unproject(middle + QPointF(200 * std::cos(t), 120 * std::sin(t)), zoom), zoom });
        }
    }
    return cameras;
}

// A pinch: a new fractional zoom on every frame, between 12 and 14.
QList<Camera> pinchSequence()
{
    QList<Camera> cameras;
    for (int i = 0; i < 60; ++i)
        cameras.append({ home, 13 + std::sin(i / 60.0 * 2 * M_PI) });
    return cameras;
}

void pin(QPainter &painter, const QRectF &box, const QColor &colour)
{
    const double r = box.width() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(box.left() + r, box.top() + r), r - 1, r - 1);
    const QPointF tail[3] = { { box.left() + 0.55 * r, box.top() + 1.65 * r }, { box.left() + r, box.bottom() },
        { box.left() + 1.45 * r, box.top() + 1.65 * r } };
    painter.drawPolygon(tail, 3);
}

MapLayer squaresLayer()
{
    MapLayer layer;
    layer.key = QStringLiteral("squares");
    layer.z = 1;
    // 50 x 40 cells of 0.01 degrees around home.
    for (int row = 0; row < 40; ++row) {
        for (int col = 0; col < 50; ++col) {
            const double lat = home.latitude - 0.2 + row * 0.01;
            const double lng = home.longitude - 0.25 + col * 0.01;
            MapPolygon square;
            square.ring = { { lat, lng }, { lat + 0.01, lng }, { lat + 0.01, lng + 0.01 }, { lat, lng + 0.01 } };
            square.fill = QColor::fromHsv((row * 7 + col * 13) % 360, 200, 220, 90);
            square.border = square.fill.darker(150);
            square.border.setAlpha(220);
            square.borderWidth = 1.5;
            square.dotted = (row + col) % 7 == 0;
            layer.polygons.append(square);
        }
    }
    return layer;
}

MapLayer markersLayer()
{
    MapLayer layer;
    layer.key = QStringLiteral("pins");
    layer.z = 2;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lat(home.latitude - 0.2, home.latitude + 0.2);
    std::uniform_real_distribution<double> lng(home.longitude - 0.25, home.longitude + 0.25);
    for (int i = 0; i < 500; ++i) {
        MapMarker marker;
        marker.key = QString::number(i);
        marker.position = { lat(random), lng(random) };
        marker.size = { 40, 56 };
        marker.anchor = { 0.5, 1.0 };
        const QColor colour = QColor::fromHsv(i * 37 % 360, 220, 230);
        marker.paint = [colour](QPainter &painter, const QRectF &box) { pin(painter, box, colour); };
        layer.markers.append(marker);
    }
    return layer;
}

struct Fixture {
    QTemporaryDir cache;
    LoopbackTiles tiles;
    TileSource source;
    std::unique_ptr<MapView> view;
    QImage frame { 1280, 800, QImage::Format_ARGB32_Premultiplied };

    Fixture()
    {
        TileStore::setCacheFolder(cache.path());
        source = { tiles.urlTemplate(), "MoxilMapBench/1.0 (bench.moxil)" };
        view = std::make_unique<MapView>(source);
        view->resize(1280, 800);
        view->show();
        // Load every tile the sequence shows, so the frames paint from memory.
        for (const Camera &camera : panSequence() + pinchSequence())
            settle(*view, camera);
    }

    static void settle(MapView &view, const Camera &camera)
    {
        startAndSettle(view, [&] { view.moveTo(camera.centre, camera.zoom); });
    }
};

// Built by the first benchmark that needs it, released by main() while the application object still exists:
// its map view is a widget.
std::unique_ptr<Fixture> g_fixture;

Fixture &fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void runFrames(benchmark::State &state, MapView &view, QImage &frame, const QList<Camera> &cameras)
{
    std::vector<double> frameMs;
    qsizetype i = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        const Camera &camera = cameras[i++ % cameras.size()];
        view.moveTo(camera.centre, camera.zoom);
        view.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
        frameMs.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(frameMs.begin(), frameMs.end());
    if (!frameMs.empty()) {
        state.counters["frame_median_ms"] = frameMs[frameMs.size() / 2];
        state.counters["frame_p90_ms"] = frameMs[frameMs.size() * 9 / 10];
    }
}

void bareTiles(benchmark::State &state, const QList<Camera> &cameras)
{
    Fixture &f = fixture();
    f.view->removeLayer(QStringLiteral("squares"));
    f.view->removeLayer(QStringLiteral("pins"));
    runFrames(state, *f.view, f.frame, cameras);
}

void withLayers(benchmark::State &state, const QList<Camera> &cameras)
{
    Fixture &f = fixture();
    f.view->setLayer(squaresLayer());
    f.view->setLayer(markersLayer());
    runFrames(state, *f.view, f.frame, cameras);
    f.view->removeLayer(QStringLiteral("squares"));
    f.view->removeLayer(QStringLiteral("pins"));
}

void BM_PanBareTiles(benchmark::State &state)
{
    bareTiles(state, panSequence());
}

void BM_PanWithLayers(benchmark::State &state)
{
    withLayers(state, panSequence());
}

void BM_PinchBareTiles(benchmark::State &state)
{
    bareTiles(state, pinchSequence());
}

void BM_PinchWithLayers(benchmark::State &state)
{
    withLayers(state, pinchSequence());
}

void BM_ShowFromDiskCache(benchmark::State &state)
{
    Fixture &f = fixture();
    // Another "User-Agent" gives a store of its own with an empty memory cache over the same disk cache.
    const TileSource fresh { f.source.urlTemplate, "MoxilMapBenchCold/1.0 (bench.moxil)" };
    {
        MapView seed(fresh); // the first showing fills the disk cache for this camera
        startAndSettle(seed, [&] {
            seed.resize(1280, 800);
            seed.moveTo(home, 13);
            seed.show();
        });
    }
    QCoreApplication::processEvents();
    const int requestsBefore = f.tiles.requests;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto view = std::make_unique<MapView>(fresh);
        const bool settled = startAndSettle(*view, [&] {
            view->resize(1280, 800);
            view->moveTo(home, 13);
            view->show();
        });
        if (!settled)
            state.SkipWithError("tiles did not settle");
        view->render(&f.frame);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        view.reset();
        QCoreApplication::processEvents(); // lets the store go before the next view
    }
    state.counters["network_requests"] = f.tiles.requests - requestsBefore;
}

BENCHMARK(BM_PanBareTiles)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PanWithLayers)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PinchBareTiles)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PinchWithLayers)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ShowFromDiskCache)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return moxil::bench::runWidgetBenchmarks(argc, argv, [] {
        g_fixture.reset();
    });
}
