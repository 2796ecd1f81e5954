// The painted texts that are measured again and again, offscreen:
//
//   BM_NotificationListRepaint      the notifications list (420 x 900, 2,000 notifications of every kind)
//                                   painted again with nothing changed, as under a moving mouse
//   BM_NotificationListScrollFrame  one scroll step (80 px) and the synchronous repaint of that list
//   BM_NotificationListWidthChange  the list one pixel narrower or wider, re-laid out and painted: every
//                                   tile on screen is measured anew
//   BM_ElidedLabelsRepaint          a column of 40 elided labels (one-line titles that shrink before they
//                                   cut, two-line descriptions) painted again with nothing changed
//
// Compare BM_NotificationListRepaint with BM_NotificationListWidthChange: what measuring costs per frame.

#include "widget_bench_main.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/pages/notifications/notification_list_model.h"
#include "presentation/pages/notifications/notification_tile_delegate.h"
#include "presentation/widgets/elided_label.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

using namespace moxil;

namespace {

constexpr int kNotifications = 2000;
constexpr int kWidth = 420;
constexpr int kHeight = 900;

// Builds 2,000 notifications that cycle through the ten kinds (for example, i = 13 gives kinds[3],
// commissionEarned). Every field is filled on each one, whatever its kind. Every third one (i % 3
// == 0) is unread, and createdAt steps back one hour per index.
QList<AppNotification> demoNotifications()
{
    const NotificationType kinds[] = { NotificationType::squareAttack, NotificationType::checkinAtPoint,
        NotificationType::dailyCheckinCount, NotificationType::commissionEarned, NotificationType::replyInChat,
        NotificationType::reputationIncreased, NotificationType::messageReported, NotificationType::tempBanned,
        NotificationType::chatAbsorbed, NotificationType::pointExpiringWeek };
    QList<AppNotification> list;
    for (int i = 0; i < kNotifications; ++i) {
        AppNotification n;
        n.id = i + 1;
        n.type = kinds[i % std::size(kinds)];
        n.isRead = i % 3 != 0;
        n.createdAt = DateTime::fromMillis(1760000000000LL - i * 3600000LL, true);
        n.chatId = 11 + i % 7;
        n.chatName = QStringLiteral("Old Town Neighbours of the Upper Town %1").arg(i % 7);
        n.actorName = QStringLiteral("Maria Tamm");
        n.pointId = 200 + i % 9;
        n.pointName = QStringLiteral("Rotermann Bakery and Coffee Roasters");
        n.amount = 3;
        // count runs 2, 3, 4, 5 and then repeats.
        n.count = 2 + i % 4;
        n.reputationScore = 340;
        n.reportId = i;
        n.messagePreview = QStringLiteral("Buy cheap followers now!!! Visit the link in my profile for a special "
                                          "deal, only today, hurry up before it is gone");
        n.newChatId = 11;
        n.newChatName = QStringLiteral("Old Town Neighbours");
        n.banUntil = DateTime::fromMillis(1760000000000LL + 86400000LL, true);
        list.append(n);
    }
    return list;
}

// Members are built in declaration order, so the view and the model exist before the delegate's
// initializer uses both. The view, as the delegate's Qt parent, deletes it.
struct NotificationList {
    QListView view;
    NotificationListModel model;
    NotificationTileDelegate *delegate;

    NotificationList()
        : delegate(new NotificationTileDelegate(&model, &view))
    {
        // Loads the English texts before anything is painted, so every tile is measured with the
        // same strings.
        AppLocalizations::load(QStringLiteral("en"));
        model.setNotifications(demoNotifications());
        view.setModel(&model);
        view.setItemDelegate(delegate);
        // With non-uniform sizes, the view asks the delegate for each row's own size hint instead
        // of copying the first row's.
        view.setUniformItemSizes(false);
        // Per-pixel scrolling makes the 80 px steps below move by pixels rather than by whole
        // items.
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.resize(kWidth, kHeight);
        view.show();
        // Pending show and layout events are handled and one synchronous paint is done here. This
        // keeps the first measuring of the visible tiles out of the timed loops.
        QApplication::processEvents();
        view.viewport()->repaint();
    }
};

// Made at first use and destroyed in main, before the application object.
std::unique_ptr<NotificationList> g_list;

// Built on first use and shared by the three list benchmarks. Sizes measured in one benchmark can
// carry into the next, and each benchmark first scrolls back to the top.
NotificationList &notificationList()
{
    if (!g_list)
        g_list = std::make_unique<NotificationList>();
    return *g_list;
}

void BM_NotificationListRepaint(benchmark::State &state)
{
    NotificationList &list = notificationList();
    list.view.verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    for (auto _ : state)
        list.view.viewport()->repaint();
    // Reports the delegate's measureCount as read after the repaints, to set beside the
    // width-change run.
    state.counters["measured"] = list.delegate->measureCount();
}

void BM_NotificationListScrollFrame(benchmark::State &state)
{
    NotificationList &list = notificationList();
    QScrollBar *bar = list.view.verticalScrollBar();
    bar->setValue(0);
    QApplication::processEvents();
    for (auto _ : state) {
        // Wraps to the top instead of stopping at the end: with the value at 1000 and a maximum of
        // 1050, 1080 is past the end, so the next value is 0.
        bar->setValue(bar->value() + 80 > bar->maximum() ? 0 : bar->value() + 80);
        list.view.viewport()->repaint();
    }
}

void BM_NotificationListWidthChange(benchmark::State &state)
{
    NotificationList &list = notificationList();
    list.view.verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        // step alternates parity, so the width goes 419, 420, 419 and so on; each iteration
        // changes it by one pixel. doItemsLayout lays the rows out at once, so the repaint that
        // follows includes the new measuring.
        list.view.resize(kWidth - (++step % 2), kHeight);
        list.view.doItemsLayout();
        list.view.viewport()->repaint();
    }
    // Restores the full width for the benchmarks that later share this list.
    list.view.resize(kWidth, kHeight);
}

// Odd labels hold a long German title at 20 px that may shrink down to 15 px. Even labels hold a
// long English sentence limited to two lines.
struct LabelColumn {
    QWidget host;
    QList<ElidedLabel *> labels;

    LabelColumn()
    {
        auto *layout = new QVBoxLayout(&host);
        for (int i = 0; i < 40; ++i) {
            auto *label = new ElidedLabel(i % 2 ? QStringLiteral("Benachrichtigungseinstellungen und Datenschutz %1").arg(i)
                                                : QStringLiteral("Old Town Neighbours meet at the fountain on Thursday "
                                                                 "evening for coffee and a walk along the walls %1")
                                                      .arg(i),
                &host);
            if (i % 2) {
                QFont font = label->font();
                font.setPixelSize(20);
                label->setFont(font);
                label->setMinimumPixelSize(15);
            } else {
                label->setMaximumLines(2);
            }
            layout->addWidget(label);
            labels << label;
        }
        host.resize(300, 1600);
        host.show();
        // The first layout and paint happen here, outside the timed loop.
        QApplication::processEvents();
        host.repaint();
    }
};

// Created by BM_ElidedLabelsRepaint on its first run and released in main's callback.
std::unique_ptr<LabelColumn> g_labels;

void BM_ElidedLabelsRepaint(benchmark::State &state)
{
    if (!g_labels)
        g_labels = std::make_unique<LabelColumn>();
    for (auto _ : state)
        g_labels->host.repaint();
}

} // namespace

// Fixed iteration counts give each run the same number of frames. The width change gets fewer
// iterations.
BENCHMARK(BM_NotificationListRepaint)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_NotificationListScrollFrame)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_NotificationListWidthChange)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_ElidedLabelsRepaint)->Unit(benchmark::kMillisecond)->Iterations(300);

int main(int argc, char **argv)
{
    // Releases both fixtures while the application object still exists, because each one owns
    // widgets.
    return moxil::bench::runWidgetBenchmarks(argc, argv, [] {
        g_labels.reset();
        g_list.reset();
    });
}
