// Scrolling through a conversation of 5,000 mixed messages (runs, replies, reactions, long texts, emoji,
// right-to-left texts, system notices) on a 700 x 900 view, from the newest end up to the oldest message, one
// wheel step (120 px) a frame. A frame is the scroll step plus a full repaint of the viewport into an image.
//
//   BM_MessageListScroll   the painted message list (rows measured lazily on the way up)
//   BM_BareListScroll      a bare QListView (word-wrapped items, per-pixel scrolling) over the same texts
//
// Compare frame_median_ms of the two: the goal is at most 3x the bare list and under 4 ms. The bare list's
// delegate lays every visible text out again on every frame (shaping, font fallback for emoji and scripts),
// the message list keeps the layouts of the rows around the visible ones, so the bare list is the slower one.
//
//   BM_MessageListWidthChange   a width change (700 <-> 600 px) with 10,000 loaded and measured rows:
//                               first_frame_ms until the rows on screen are measured and painted,
//                               all_measured_ms until the background steps have measured every row again
//                               (the event loop stays free meanwhile; each step takes at most a few ms).

#include "widget_bench_main.h"
#include "core/theme/app_theme.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chat/reply_format.h"
#include "presentation/pages/chat/message_list/message_list_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace moxil;

namespace {

constexpr int kMessages = 5000;
constexpr int kStep = 120;

// Newest first, as the conversation's state holder keeps them.
QList<Message> mixedMessages(int count = kMessages)
{
    std::mt19937 random(7);
    const QStringList words = { QStringLiteral("market"), QStringLiteral("coffee"), QStringLiteral("tomorrow"),
        QStringLiteral("square"), QStringLiteral("neighbours"), QStringLiteral("🙂"), QStringLiteral("🚲"),
        QStringLiteral("мост"), QStringLiteral("مرحبا"), QStringLiteral("שלום"), QStringLiteral("park") };
    const QStringList emoji
        = { QStringLiteral("👍"), QStringLiteral("❤️"), QStringLiteral("😂"), QStringLiteral("🔥") };
    QList<Message> list;
    list.reserve(count);
    const std::int64_t start = 1'700'000'000'000LL;
    for (int n = 0; n < count; ++n) {
        Message m;
        m.id = QString::number(n + 1);
        m.chatId = QStringLiteral("11");
        m.senderId = 100 + (n / 3) % 6;
        m.sentAt = DateTime::fromMillis(start + n * 90'000LL, false);
        MessageSender sender;
        sender.id = m.senderId;
        sender.name = QStringLiteral("Neighbour %1").arg(m.senderId);
        sender.username = QStringLiteral("n%1").arg(m.senderId);
        if (m.senderId % 2)
            sender.avatarEmoji = QStringLiteral("🦊");
        m.sender = sender;
        const int kind = n % 10;
        const int length = kind == 3 ? 120 : 3 + int(random() % 14); // every tenth message a long text
        QStringList text;
        for (int w = 0; w < length; ++w)
            text << words.at(int(random() % words.size()));
        m.content = text.join(QLatin1Char(' '));
        if (kind == 1 || kind == 6)
            m.content = QStringLiteral("> @n%1: %2\n%3").arg(100 + n % 6).arg(words.at(n % words.size()), m.content);
        if (kind == 7) {
            m.type = MessageType::system;
            m.content = QStringLiteral("Neighbour %1 checked in at the park").arg(m.senderId);
            m.metadata = QStringLiteral(R"({"event":"checkin","point_id":%1})").arg(n);
            m.sender.reset();
        }
        if (kind == 2 || kind == 5 || kind == 8)
            for (int r = 0; r < 1 + n % 4; ++r)
                m.reactions.append({ m.id, QString::number(100 + r), emoji.at((n + r) % emoji.size()), {} });
        list.prepend(m);
    }
    return list;
}

void setUpLook()
{
    static bool done = false;
    if (done)
        return;
    AppTheme::apply(*qApp, false);
    AppLocalizations::load(QStringLiteral("en"));
    done = true;
}

// Scrolls from the newest end to the oldest message, a step a frame, and gives each frame's time.
std::vector<double> scrollThrough(QAbstractScrollArea &area)
{
    QImage image(area.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = area.verticalScrollBar();
    std::vector<double> frameMs;
    QElapsedTimer clock;
    auto frame = [&](int value) {
        clock.start();
        bar->setValue(value);
        image.fill(Qt::white);
        area.viewport()->render(&image);
        frameMs.push_back(clock.nsecsElapsed() / 1e6);
    };
    bar->setValue(bar->maximum());
    // The message list corrects its range as rows are measured on the way, so each step reads the bar again.
    constexpr int kMaxFrames = 100'000;
    while (bar->value() > 0 && frameMs.size() < kMaxFrames)
        frame(bar->value() - kStep);
    return frameMs;
}

void report(benchmark::State &state, std::vector<double> frameMs)
{
    std::sort(frameMs.begin(), frameMs.end());
    state.counters["frames"] = double(frameMs.size());
    state.counters["frame_median_ms"] = frameMs[frameMs.size() / 2];
    state.counters["frame_p90_ms"] = frameMs[frameMs.size() * 9 / 10];
    state.counters["frame_max_ms"] = frameMs.back();
}

void BM_MessageListScroll(benchmark::State &state)
{
    setUpLook();
    const QList<Message> messages = mixedMessages();
    for (auto _ : state) {
        MessageListView view;
        view.resize(700, 900);
        view.setCurrentUserId(101);
        view.setMessages(messages);
        view.show();
        QApplication::processEvents();
        report(state, scrollThrough(view));
    }
}

void BM_BareListScroll(benchmark::State &state)
{
    setUpLook();
    QStringList texts;
    for (const Message &m : mixedMessages())
        texts.prepend(messageBody(m.content));
    for (auto _ : state) {
        QStringListModel model(texts);
        QListView view;
        view.resize(700, 900);
        view.setWordWrap(true);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setModel(&model);
        view.show();
        QApplication::processEvents();
        report(state, scrollThrough(view));
    }
}

void BM_MessageListWidthChange(benchmark::State &state)
{
    setUpLook();
    const QList<Message> messages = mixedMessages(10'000);
    MessageListView view;
    view.resize(700, 900);
    view.setCurrentUserId(101);
    view.setMessages(messages);
    view.show();
    const auto measureAll = [&view] {
        while (view.isMeasuringRows())
            QApplication::processEvents();
    };
    measureAll();
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> firstFrame;
    std::vector<double> allMeasured;
    int width = 700;
    for (auto _ : state) {
        width = width == 700 ? 600 : 700;
        QElapsedTimer clock;
        clock.start();
        view.resize(width, 900);
        view.viewport()->render(&image);
        firstFrame.push_back(clock.nsecsElapsed() / 1e6);
        measureAll();
        allMeasured.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(firstFrame.begin(), firstFrame.end());
    std::sort(allMeasured.begin(), allMeasured.end());
    state.counters["first_frame_ms"] = firstFrame[firstFrame.size() / 2];
    state.counters["all_measured_ms"] = allMeasured[allMeasured.size() / 2];
}

BENCHMARK(BM_MessageListScroll)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_BareListScroll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MessageListWidthChange)->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace

int main(int argc, char **argv)
{
    return moxil::bench::runWidgetBenchmarks(argc, argv, [] {});
}
