// The chats list's hot paths, offscreen, on a 400 x 800 list (the wide layout's left column):
//
//   BM_ChatsTabFirstPaint    the chats tab over a holder that loaded 5,000 cached chats: from show() until its
//                            list has painted once
//   BM_BareListFirstPaint    a bare QListView over a QStringListModel of the same 5,000 names
//   BM_ChatsTabScrollFrame   one scroll step (72 px) and the synchronous repaint of the tab's list
//   BM_BareListScrollFrame   the same steps on the bare list
//   BM_LocalMessageSearch    LocalDatabase::searchMessages for a common word over 100,000 cached messages
//                            (the worker hop included)
//   BM_BareSqliteLike        the plain LIKE query (chat joined on CAST(c.id AS TEXT)) bare through sqlite3
//   BM_BareSqliteCacheQuery  the cache's own statement bare through sqlite3 on the same file
//
// Compare the pairs: frame_median_ms of the scroll frames, the per-iteration time of the others.

#include "widget_bench_main.h"
#include "core/db/database_paths.h"
#include "presentation/app/app_entry.h"
#include "presentation/shell/injection_container.h"
#include "core/di/service_locator.h"
#include "data/local/local_database.h"
#include "data/sync/sync_service.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chats/chats_list_bloc.h"
#include "presentation/pages/chats/chats_list_model.h"
#include "presentation/pages/chats/chats_tab.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace moxil;

namespace {

constexpr int kChats = 5000;
constexpr int kMessages = 100000;
constexpr int kWidth = 400;
constexpr int kHeight = 800;

template<typename T> T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// Marks the first paint of a widget.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

struct World {
    QTemporaryDir dir;
    std::unique_ptr<LocalDatabase> db;
    std::unique_ptr<ChatsListBloc> bloc;
    QStringList names;

    World()
    {
        AppLocalizations::load(QStringLiteral("en"));
        setDatabasesDirectory(dir.path());
        db = std::make_unique<LocalDatabase>();
        await(db->init());
        QList<Chat> chats;
        for (int i = 1; i <= kChats; ++i) {
            Chat c;
            c.id = i;
            c.name = QStringLiteral("Neighbourhood chat number %1").arg(i);
            c.ownerId = 1;
            c.icon = i % 3 ? QStringLiteral("\U0001F3E0") : QStringLiteral("chat");
            c.color = i % 2 ? QStringLiteral("#3366FF") : QStringLiteral("#E91E63");
            c.type = i % 7 == 0 ? Chat::directType : Chat::mapType;
            c.unreadCount = i % 5;
            c.lastMessage = QStringLiteral("See you at the square by the fountain at seven? (%1)").arg(i);
            c.createdAt = DateTime::fromMillis(1700000000000LL + i * 1000LL, true);
            c.updatedAt = c.createdAt;
            chats.append(c);
        }
        await(db->upsertChats(chats));
        registerServices(sl, *db);
        bloc = std::make_unique<ChatsListBloc>(*db, *sl.get<SyncService>());
        bloc->add(LoadChatsEvent {});
        while (!bloc->is<ChatsListLoaded>())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        for (const Chat &chat : std::get<ChatsListLoaded>(bloc->state()).chats)
            names.append(chat.name);
    }
};

// Both worlds are built by the first benchmark that needs them and released by main() while the application
// object and the registry still exist.
std::unique_ptr<World> g_world;

World &world()
{
    if (!g_world)
        g_world = std::make_unique<World>();
    return *g_world;
}

template<typename Make> void firstPaint(benchmark::State &state, Make make)
{
    for (auto _ : state) {
        std::unique_ptr<QWidget> widget(make());
        widget->resize(kWidth, kHeight);
        QListView *list = widget->findChild<QListView *>();
        if (!list)
            list = qobject_cast<QListView *>(widget.get());
        PaintWatch watch;
        list->viewport()->installEventFilter(&watch);
        QElapsedTimer timer;
        timer.start();
        widget->show();
        while (!watch.painted)
            QCoreApplication::processEvents();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        list->viewport()->removeEventFilter(&watch);
    }
}

template<typename Make> void scrollFrames(benchmark::State &state, Make make)
{
    std::unique_ptr<QWidget> widget(make());
    widget->resize(kWidth, kHeight);
    widget->show();
    QListView *list = widget->findChild<QListView *>();
    if (!list)
        list = qobject_cast<QListView *>(widget.get());
    QCoreApplication::processEvents();
    QScrollBar *bar = list->verticalScrollBar();
    std::vector<double> frameMs;
    int value = 0;
    for (auto _ : state) {
        value += 72;
        if (value > bar->maximum())
            value = 0;
        QElapsedTimer timer;
        timer.start();
        bar->setValue(value);
        list->viewport()->repaint();
        frameMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(frameMs.begin(), frameMs.end());
    if (!frameMs.empty()) {
        state.counters["frame_median_ms"] = frameMs[frameMs.size() / 2];
        state.counters["frame_p90_ms"] = frameMs[frameMs.size() * 9 / 10];
    }
}

QWidget *makeTab()
{
    auto *tab = new ChatsTab(world().bloc.get());
    return tab;
}

QWidget *makeBare()
{
    auto *list = new QListView();
    list->setUniformItemSizes(true);
    list->setModel(new QStringListModel(world().names, list));
    return list;
}

void BM_ChatsTabFirstPaint(benchmark::State &state)
{
    firstPaint(state, makeTab);
}

void BM_BareListFirstPaint(benchmark::State &state)
{
    firstPaint(state, makeBare);
}

void BM_ChatsTabScrollFrame(benchmark::State &state)
{
    scrollFrames(state, makeTab);
}

void BM_BareListScrollFrame(benchmark::State &state)
{
    scrollFrames(state, makeBare);
}

// ---- Message search

const char *const kWords[] = { "square", "fountain", "market", "coffee", "bridge", "garden", "river", "music",
    "tonight", "tomorrow", "morning", "bakery", "station", "harbour", "festival", "library" };

struct SearchWorld {
    QTemporaryDir dir;
    std::unique_ptr<LocalDatabase> db;

    SearchWorld()
    {
        setDatabasesDirectory(dir.path());
        db = std::make_unique<LocalDatabase>();
        await(db->init());
        QList<Chat> chats;
        for (int i = 1; i <= 200; ++i) {
            Chat c;
            c.id = i;
            c.name = QStringLiteral("Chat %1").arg(i);
            c.ownerId = 1;
            c.createdAt = DateTime::fromMillis(1700000000000LL, true);
            c.updatedAt = c.createdAt;
            chats.append(c);
        }
        await(db->upsertChats(chats));
        QList<Message> batch;
        for (int i = 0; i < kMessages; ++i) {
            Message m;
            m.id = QString::number(i);
            m.chatId = QString::number(1 + i % 200);
            m.senderId = 10 + i % 30;
            // Every message carries three words; "coffee" is in about one in five.
            m.content = QStringLiteral("Shall we meet at the %1 near the %2 %3? #%4")
                            .arg(QLatin1String(kWords[i % 16]), QLatin1String(kWords[(i / 16) % 16]),
                                QLatin1String(kWords[(i * 7) % 16]))
                            .arg(i);
            m.sentAt = DateTime::fromMillis(1700000000000LL + i * 1000LL, true);
            batch.append(m);
            if (batch.size() == 10000) {
                await(db->insertMessages(batch));
                batch.clear();
            }
        }
    }
};

std::unique_ptr<SearchWorld> g_searchWorld;

SearchWorld &searchWorld()
{
    if (!g_searchWorld)
        g_searchWorld = std::make_unique<SearchWorld>();
    return *g_searchWorld;
}

void BM_LocalMessageSearch(benchmark::State &state)
{
    LocalDatabase &db = *searchWorld().db;
    std::size_t hits = 0;
    for (auto _ : state)
        hits = await(db.searchMessages(QStringLiteral("coffee"))).size();
    state.counters["hits"] = double(hits);
}

// `sql` bare through sqlite3 on the search file, with "%coffee%" bound.
void bareLike(benchmark::State &state, const char *sql)
{
    SearchWorld &w = searchWorld();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(w.db->path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    int hits = 0;
    for (auto _ : state) {
        sqlite3_reset(stmt);
        sqlite3_bind_text(stmt, 1, "%coffee%", -1, SQLITE_STATIC);
        hits = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, 2));
            ++hits;
        }
    }
    state.counters["hits"] = hits;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// The plain form: the chat joined on its id's text for every matching message before the newest are kept.
void BM_BareSqliteLike(benchmark::State &state)
{
    bareLike(state,
        "SELECT m.id, m.chat_id, m.content, m.sent_at, c.name AS chat_name, c.color AS chat_color, "
        "c.icon AS chat_icon, c.type AS chat_type FROM messages m "
        "LEFT JOIN chats c ON CAST(c.id AS TEXT) = m.chat_id "
        "WHERE m.content LIKE ? COLLATE NOCASE ORDER BY m.sent_at DESC LIMIT 50");
}

// The cache's own statement, bare: the newest 50 matches first, then their chats by key.
void BM_BareSqliteCacheQuery(benchmark::State &state)
{
    bareLike(state,
        "SELECT m.id, m.chat_id, m.content, m.sent_at, c.name AS chat_name, c.color AS chat_color, "
        "c.icon AS chat_icon, c.type AS chat_type "
        "FROM (SELECT id, chat_id, content, sent_at FROM messages "
        "WHERE content LIKE ? COLLATE NOCASE ESCAPE '\\' ORDER BY sent_at DESC LIMIT 50) m "
        "LEFT JOIN chats c ON c.id = CAST(m.chat_id AS INTEGER) AND CAST(c.id AS TEXT) = m.chat_id "
        "ORDER BY m.sent_at DESC");
}

} // namespace

BENCHMARK(BM_ChatsTabFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_BareListFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_ChatsTabScrollFrame)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_BareListScrollFrame)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_LocalMessageSearch)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_BareSqliteLike)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_BareSqliteCacheQuery)->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char **argv)
{
    return moxil::bench::runWidgetBenchmarks(argc, argv, [] {
        g_world.reset();
        g_searchWorld.reset();
        appShutdown();
    });
}
