// The reputation chart over years of daily history, offscreen. Histories of 1, 5 and 20 years, with one event a
// day and with 20 events a day (the page receives every event; the chart gets one point per day):
//
//   BM_DailyPoints        the chart's points from the events (sums per day, running score)
//   BM_ChartFirstPaint    a new chart at a typical width (360 narrow, 600 panel, 1200 wide): built, laid out
//                         and painted once into an image
//   BM_BarsRepaint        a full repaint of an existing chart's bar area (a resize, a theme change)
//   BM_BarsStripRepaint   a repaint of a 16 px high strip of the bar area, what a scroll of the page exposes
//   BM_PageListFirstPaint the reputation page's list (the chart in its header, one row per event) from the
//                         events' arrival to the first paint of a 600 x 900 view (and the list's teardown)
//   BM_PageScrollFrame    one scroll step (56 px) of that list and its synchronous repaint
//   BM_GaugePaint         one paint of the gauge at the page's size (180)
//
// Counters: points (days), bars_painted (bars drawn by one paint of the bar area), widgets (child widgets of a
// chart), heap_kb (heap held by one chart and its points, from mallinfo2), min_width (the narrowest the chart
// lets its parent make it).

#include "generated/l10n/app_localizations.h"
#include "presentation/pages/profile/reputation_events_model.h"
#include "presentation/widgets/reputation/reputation_chart.h"
#include "presentation/widgets/reputation/reputation_meter.h"
#include "presentation/widgets/reputation/reputation_rules.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QListView>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <random>

using namespace moxil;

namespace {

constexpr int kChartHeight = 120;

// `years` of history ending today, `perDay` events each day, with points that wander up and down.
nlohmann::json history(int years, int perDay)
{
    std::mt19937 random(42);
    std::uniform_int_distribution<int> points(-6, 6);
    const char *types[] = { "checkin", "reaction_positive", "reaction_negative", "invite_accepted" };
    nlohmann::json events = nlohmann::json::array();
    const QDate last = QDate::currentDate();
    const QDate first = last.addYears(-years).addDays(1);
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        for (int i = 0; i < perDay; ++i) {
            const QDateTime at(day, QTime(8, 0).addSecs(i * 97), Qt::UTC);
            events.push_back({ { "points", points(random) }, { "event_type", types[(day.day() + i) % 4] },
                { "chat_name", "Old Town Neighbours" }, { "created_at", at.toString(Qt::ISODate).toStdString() } });
        }
    }
    return events;
}

const nlohmann::json &cachedHistory(int years, int perDay)
{
    static std::map<std::pair<int, int>, nlohmann::json> cache;
    auto &slot = cache[{ years, perDay }];
    if (slot.is_null())
        slot = history(years, perDay);
    return slot;
}

// A chart as the page shows it: inside a column that gives it `width`.
struct PlacedChart {
    std::unique_ptr<QWidget> host;
    ReputationChart *chart = nullptr;
    QWidget *bars = nullptr;

    PlacedChart(const QList<ReputationDataPoint> &points, int width)
        : host(std::make_unique<QWidget>())
    {
        auto *column = new QVBoxLayout(host.get());
        column->setContentsMargins(0, 0, 0, 0);
        chart = new ReputationChart(points, kChartHeight, host.get());
        column->addWidget(chart);
        host->setFixedWidth(width);
        host->layout()->activate();
        host->resize(width, host->sizeHint().height());
        bars = chart->findChild<QWidget *>(QStringLiteral("reputationChartBars"));
    }
};

// Counts the bars one paint draws: rectangles filled by a painter on an image.
int barsPainted(QWidget *bars)
{
    class Counting : public QPaintEngine {
    public:
        int rects = 0;
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override { }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
        void drawPath(const QPainterPath &) override { ++rects; }
        void drawRects(const QRectF *, int count) override { rects += count; }
        void drawRects(const QRect *, int count) override { rects += count; }
        void drawLines(const QLineF *, int) override { }
        void drawLines(const QLine *, int) override { }
        Type type() const override { return User; }
    };
    class Device : public QPaintDevice {
    public:
        explicit Device(QSize size)
            : m_size(size)
        {
        }
        Counting engine;
        QPaintEngine *paintEngine() const override { return const_cast<Counting *>(&engine); }

    protected:
        int metric(PaintDeviceMetric m) const override
        {
            switch (m) {
            case PdmWidth:
                return m_size.width();
            case PdmHeight:
                return m_size.height();
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return int(devicePixelRatioFScale());
            case PdmDepth:
                return 32;
            default:
                return 1;
            }
        }

    private:
        QSize m_size;
    };
    Device device(bars->size());
    bars->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    return device.engine.rects;
}

void BM_DailyPoints(benchmark::State &state)
{
    const nlohmann::json &events = cachedHistory(int(state.range(0)), int(state.range(1)));
    qsizetype days = 0;
    for (auto _ : state) {
        const QList<ReputationDataPoint> points = dailyReputation(events);
        days = points.size();
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["points"] = double(days);
    state.counters["events"] = double(events.size());
}

void BM_ChartFirstPaint(benchmark::State &state)
{
    const QList<ReputationDataPoint> points = dailyReputation(cachedHistory(int(state.range(0)), 1));
    const int width = int(state.range(1));
    QImage image(width, 200, QImage::Format_ARGB32_Premultiplied);
    double heapKb = 0;
    int widgets = 0;
    int minWidth = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        const QList<ReputationDataPoint> copy = points;
        PlacedChart placed(copy, width);
        placed.chart->render(&image);
        heapKb = (double(mallinfo2().uordblks) - double(before) + double(points.size() * sizeof(ReputationDataPoint)))
            / 1024.0;
        widgets = int(placed.chart->findChildren<QWidget *>().size());
        minWidth = placed.chart->minimumSizeHint().width();
    }
    state.counters["points"] = double(points.size());
    state.counters["widgets"] = widgets;
    state.counters["heap_kb"] = heapKb;
    state.counters["min_width"] = minWidth;
}

void repaintBars(benchmark::State &state, int stripHeight)
{
    const QList<ReputationDataPoint> points = dailyReputation(cachedHistory(int(state.range(0)), 1));
    const int width = int(state.range(1));
    PlacedChart placed(points, width);
    QImage image(placed.bars->size(), QImage::Format_ARGB32_Premultiplied);
    const QRegion region = stripHeight > 0 ? QRegion(0, 40, placed.bars->width(), stripHeight) : QRegion();
    placed.bars->render(&image, QPoint(), region); // warm
    for (auto _ : state)
        placed.bars->render(&image, QPoint(), region, QWidget::RenderFlags());
    state.counters["points"] = double(points.size());
    state.counters["bars_painted"] = barsPainted(placed.bars);
}

void BM_BarsRepaint(benchmark::State &state)
{
    repaintBars(state, 0);
}

void BM_BarsStripRepaint(benchmark::State &state)
{
    repaintBars(state, 16);
}

// The reputation page's content without its network and holder: the list with the header holding the chart.
struct PageList {
    std::unique_ptr<QListView> list = std::make_unique<QListView>();
    ReputationEventsModel model;
    QWidget *header = new QWidget;

    PageList()
    {
        list->setModel(&model);
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setResizeMode(QListView::Adjust);
        list->setItemDelegate(new ReputationEventDelegate(&model, header, list.get()));
        list->resize(600, 900);
        list->show();
    }

    void load(const nlohmann::json &events)
    {
        auto *column = new QVBoxLayout(header);
        column->setContentsMargins(16, 24, 16, 8);
        column->addWidget(new QWidget); // the gauge's place
        column->itemAt(0)->widget()->setFixedSize(180, 180);
        column->addWidget(new ReputationChart(dailyReputation(events), kChartHeight));
        model.setEvents(reputationEventRows(events));
        list->setIndexWidget(model.index(0), header);
    }
};

void BM_PageListFirstPaint(benchmark::State &state)
{
    const nlohmann::json &events = cachedHistory(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        PageList page;
        QApplication::processEvents();
        page.load(events);
        page.list->viewport()->repaint();
    }
    state.counters["events"] = double(events.size());
}

void BM_PageScrollFrame(benchmark::State &state)
{
    const nlohmann::json &events = cachedHistory(int(state.range(0)), int(state.range(1)));
    PageList page;
    QApplication::processEvents();
    page.load(events);
    page.list->viewport()->repaint();
    QScrollBar *bar = page.list->verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        // Down through the header and the first rows and back, so the header scrolls in and out.
        const int offset = (step++ % 40) * 56;
        bar->setValue(offset < 20 * 56 ? offset : 40 * 56 - offset);
        page.list->viewport()->repaint();
    }
    state.counters["events"] = double(events.size());
}

void BM_GaugePaint(benchmark::State &state)
{
    ReputationMeter meter(137, 180);
    QImage image(meter.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        meter.render(&image);
}

void histories(benchmark::internal::Benchmark *b)
{
    for (int years : { 1, 5, 20 })
        for (int perDay : { 1, 20 })
            b->Args({ years, perDay });
}

void widths(benchmark::internal::Benchmark *b)
{
    for (int years : { 1, 5, 20 })
        for (int width : { 360, 600, 1200 })
            b->Args({ years, width });
}

} // namespace

BENCHMARK(BM_DailyPoints)->Apply(histories)->ArgNames({ "years", "per_day" })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartFirstPaint)->Apply(widths)->ArgNames({ "years", "width" })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarsRepaint)->Apply(widths)->ArgNames({ "years", "width" })->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarsStripRepaint)->Apply(widths)->ArgNames({ "years", "width" })->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageListFirstPaint)->Apply(histories)->ArgNames({ "years", "per_day" })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageScrollFrame)->Apply(histories)->ArgNames({ "years", "per_day" })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaugePaint)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppLocalizations::load(QStringLiteral("en"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
