// The cache for minutes under what the synchronisation writes (change sets applied concurrently, pushed
// messages and deletions) while the screens' side reads (a chat's newest messages, the chats list, search,
// the streams). Every read stays consistent with the writes finished before it was asked; at the end the
// cache holds every message exactly once and no deleted one, the cursor is the last change set's, and the
// resident memory grew by less than 5 MB after the warm-up.

#include "soak_support.h"

#include "core/db/database_paths.h"
#include "core/utils/background_task.h"
#include "core/utils/date_time.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "data/datasources/socket/socket_data_source.h"
#include "data/local/local_database.h"
#include "data/sync/sync_service.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace moxil::test {
namespace {

using nlohmann::json;

constexpr int chatCount = 5;

enum class State : std::uint8_t { absent, inserting, live, deleting, deleted };

// What has been written, indexed by message number; allocated once so the model itself does not grow.
struct Model {
    explicit Model(std::size_t capacity)
        : state(capacity, State::absent)
        , pins(capacity, 0)
        , deletedAt(capacity, 0)
    {
    }
    std::vector<State> state;
    std::vector<std::uint8_t> pins; // change sets in flight that carry the message again
    std::vector<std::uint64_t> deletedAt; // the deletion counter when its deletion finished
    std::uint64_t deletions = 0; // deletions finished so far
    int changeSetsApplied = 0; // every change set brings the chats
    int next = 0;
    std::vector<int> live; // numbers whose insertion finished, not being deleted
    QStringList problems;
    int inFlight = 0;
    int pushes = 0; // stream pushes received

    void fail(const QString &problem)
    {
        if (problems.size() < 30)
            problems << problem;
    }
};

QString idOf(int number)
{
    return QStringLiteral("c%1").arg(number);
}

int numberOf(const QString &id)
{
    return id.startsWith(QLatin1Char('c')) ? id.mid(1).toInt() : -1;
}

QString contentOf(int number)
{
    static const QStringList words = { QStringLiteral("привет"), QStringLiteral("square 42%"),
        QStringLiteral("emoji 🙂"), QStringLiteral("under_score"), QStringLiteral("مرحبا") };
    return QStringLiteral("cache %1 %2").arg(number).arg(words[number % words.size()]);
}

json messageJson(int number)
{
    return { { "id", idOf(number).toStdString() }, { "chat_id", std::to_string(1 + number % chatCount) },
        { "sender_id", 20 + number % 7 }, { "content", contentOf(number).toStdString() }, { "type", "text" },
        { "sent_at", DateTime::now().toUtc().toIsoString().toStdString() } };
}

json chatsJson()
{
    json chats = json::array();
    for (int id = 1; id <= chatCount; ++id)
        chats.push_back({ { "id", id }, { "name", "Chat " + std::to_string(id) }, { "owner_id", 1 } });
    return chats;
}

class CacheSoakTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No backend: a pushed message of a chat not cached yet asks for that chat at a closed loopback port, and
        // the fetch fails at once as it does offline (the chats come with the change sets).
        qputenv("MOXIL_API_BASE_URL", "http://127.0.0.1:1/api");
        ASSERT_TRUE(dir.isValid());
        setDatabasesDirectory(dir.path());
        db = std::make_unique<LocalDatabase>();
        awaitTask(db->init());
        socket = std::make_unique<SocketDataSource>(*api);
        service = std::make_shared<SyncService>(api, *db, nullptr, *socket);
        service->_subscribeToSocket();
    }

    void TearDown() override
    {
        service.reset();
        socket.reset();
        // Detached handlers reach their end before the cache goes.
        EXPECT_TRUE(detachedTasksEnded());
        db.reset();
        setDatabasesDirectory(QString());
        qunsetenv("MOXIL_API_BASE_URL");
    }

    QTemporaryDir dir;
    std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
    std::shared_ptr<ApiDataSource> api = std::make_shared<ApiDataSource>(http);
    std::unique_ptr<LocalDatabase> db;
    std::unique_ptr<SocketDataSource> socket;
    std::shared_ptr<SyncService> service;
};

// A change set with new messages, some already stored again, and deletions; marks them when it is applied.
QCoro::Task<void> applyChangeSet(std::shared_ptr<SyncService> service, std::shared_ptr<Model> model,
    std::vector<int> fresh, std::vector<int> again, std::vector<int> gone, QString syncAt)
{
    json messages = json::array();
    for (int n : fresh)
        messages.push_back(messageJson(n));
    for (int n : again)
        messages.push_back(messageJson(n));
    json deleted = json::array();
    for (int n : gone)
        deleted.push_back(idOf(n).toStdString());
    json answer = { { "chats", chatsJson() }, { "messages", std::move(messages) },
        { "deleted_message_ids", std::move(deleted) }, { "sync_at", syncAt.toStdString() } };
    ++model->inFlight;
    try {
        co_await service->_applySyncData(std::move(answer));
    } catch (const std::exception &error) {
        model->fail(QStringLiteral("a change set failed: ") + QString::fromUtf8(error.what()));
    }
    --model->inFlight;
    ++model->changeSetsApplied;
    for (int n : fresh) {
        model->state[n] = State::live;
        model->live.push_back(n);
    }
    for (int n : again)
        --model->pins[n];
    ++model->deletions;
    for (int n : gone) {
        model->state[n] = State::deleted;
        model->deletedAt[n] = model->deletions;
    }
}

// A pushed event; the cache runs its jobs in order, so a read queued after the handler's write finishes
// after it.
QCoro::Task<void> pushEvent(
    SocketDataSource *socket, LocalDatabase *db, std::shared_ptr<Model> model, int number, bool remove)
{
    ++model->inFlight;
    if (remove) {
        emit socket->events(
            json { { "type", "delete_message" }, { "data", { { "message_id", idOf(number).toStdString() } } } });
    } else {
        emit socket->events(json { { "type", "new_message" }, { "data", messageJson(number) } });
    }
    co_await db->getBalance();
    --model->inFlight;
    if (remove) {
        model->state[number] = State::deleted;
        model->deletedAt[number] = ++model->deletions;
    } else {
        model->state[number] = State::live;
        model->live.push_back(number);
    }
}

// A chat's newest messages as the conversation reads them: at most 50, newest first, each once, none
// unknown, none whose deletion had finished before the read was asked.
QCoro::Task<void> readChat(LocalDatabase *db, std::shared_ptr<Model> model, int chat)
{
    const std::uint64_t deletionsBefore = model->deletions;
    ++model->inFlight;
    QList<Message> messages;
    try {
        messages = co_await db->getMessages(QString::number(chat));
    } catch (const std::exception &error) {
        model->fail(QStringLiteral("a read failed: ") + QString::fromUtf8(error.what()));
    }
    --model->inFlight;
    if (messages.size() > 50)
        model->fail(QStringLiteral("a read gave %1 messages").arg(messages.size()));
    QSet<QString> seen;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const Message &m = messages[i];
        const int n = numberOf(m.id);
        if (n < 0 || std::size_t(n) >= model->state.size() || model->state[n] == State::absent) {
            model->fail(QStringLiteral("a read shows %1, never written").arg(m.id));
            continue;
        }
        if (seen.contains(m.id))
            model->fail(QStringLiteral("a read shows %1 twice").arg(m.id));
        seen.insert(m.id);
        if (model->state[n] == State::deleted && model->deletedAt[n] <= deletionsBefore)
            model->fail(QStringLiteral("a read shows %1, deleted before it was asked").arg(m.id));
        if (m.content != contentOf(n))
            model->fail(QStringLiteral("a read shows %1 with the text \"%2\"").arg(m.id, m.content));
        if (m.chatId != QString::number(chat))
            model->fail(QStringLiteral("a read of chat %1 shows %2 of chat %3").arg(chat).arg(m.id, m.chatId));
        if (i > 0 && messages[i - 1].sentAt < m.sentAt)
            model->fail(QStringLiteral("a read is not newest first at %1").arg(m.id));
    }
}

QCoro::Task<void> readOther(LocalDatabase *db, std::shared_ptr<Model> model, int kind)
{
    ++model->inFlight;
    try {
        if (kind == 0) {
            // The chats are written in one job: all of them once a change set has been applied, and before
            // that none, or all when the first change set lands while the read waits.
            const bool chatsWritten = model->changeSetsApplied > 0;
            const QList<Chat> chats = co_await db->getChats();
            if (chats.size() != chatCount && (chatsWritten || !chats.isEmpty()))
                model->fail(QStringLiteral("the chats list has %1 chats, %2 change sets applied before it was asked")
                                .arg(chats.size())
                                .arg(chatsWritten ? QStringLiteral("some") : QStringLiteral("no")));
        } else if (kind == 1) {
            co_await db->searchMessages(QStringLiteral("square 42%"));
        } else {
            co_await db->readOnlyQuery(QStringLiteral("SELECT chat_id, COUNT(*) FROM messages GROUP BY chat_id"));
        }
    } catch (const std::exception &error) {
        model->fail(QStringLiteral("a read failed: ") + QString::fromUtf8(error.what()));
    }
    --model->inFlight;
}

TEST_F(CacheSoakTest, ConcurrentSyncWritesAndUiReadsKeepTheCacheWhole)
{
    soak::QuietLog log({ QStringLiteral("[SyncService]") });
    const std::uint32_t seed = soak::seed("cache under concurrent writes and reads");
    std::mt19937 random(seed);
    const auto chance = [&random](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
    const auto between = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const qint64 durationMs = qint64(soak::durationSeconds()) * 1000;

    // About 210 new messages a second; room for more.
    const auto model = std::make_shared<Model>(std::size_t(soak::durationSeconds()) * 300 + 1000);
    model->live.reserve(model->state.size());
    for (int chat = 1; chat <= chatCount; ++chat) {
        QObject::connect(db->messagesStream(QString::number(chat)), &MessagesChannel::pushed, db.get(),
            [model](const QList<Message> &messages) {
                ++model->pushes;
                if (messages.size() > 50)
                    model->fail(QStringLiteral("a push carries %1 messages").arg(messages.size()));
                for (const Message &m : messages) {
                    const int n = numberOf(m.id);
                    if (n < 0 || std::size_t(n) >= model->state.size() || model->state[n] == State::absent)
                        model->fail(QStringLiteral("a push shows %1, never written").arg(m.id));
                }
            });
    }
    QObject::connect(
        db.get(), &LocalDatabase::chatsStream, db.get(), [model](const QList<Chat> &) { ++model->pushes; });

    int changeSets = 0, events = 0, reads = 0, deletions = 0;
    QString lastSyncAt;
    const auto takeLive = [&]() -> int {
        // A message whose insertion finished and that no change set in flight carries again.
        for (int tries = 0; tries < 8 && !model->live.empty(); ++tries) {
            const std::size_t index = std::size_t(between(0, int(model->live.size()) - 1));
            const int n = model->live[index];
            if (model->state[n] != State::live) {
                model->live[index] = model->live.back();
                model->live.pop_back();
                continue;
            }
            if (model->pins[n] != 0)
                continue;
            model->live[index] = model->live.back();
            model->live.pop_back();
            model->state[n] = State::deleting;
            return n;
        }
        return -1;
    };
    const qint64 warmUpMs = std::min<qint64>(20000, durationMs / 5);
    std::int64_t warmRss = 0;
    QStringList samples; // resident memory every 10 s, kB
    qint64 nextSample = 0;

    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < durationMs) {
        const bool room = std::size_t(model->next) + 64 < model->state.size() && model->inFlight < 24;
        if (room && chance(0.08)) {
            std::vector<int> fresh, again, gone;
            for (int i = between(0, 12); i > 0; --i) {
                fresh.push_back(model->next);
                model->state[model->next++] = State::inserting;
            }
            for (int i = between(0, 3); i > 0 && !model->live.empty(); --i) {
                const int n = model->live[std::size_t(between(0, int(model->live.size()) - 1))];
                if (model->state[n] == State::live && model->pins[n] < 250) {
                    ++model->pins[n];
                    again.push_back(n);
                }
            }
            for (int i = between(0, 4); i > 0; --i) {
                if (const int n = takeLive(); n >= 0)
                    gone.push_back(n);
            }
            deletions += int(gone.size());
            lastSyncAt = DateTime::now().toUtc().toIsoString();
            startDetached(applyChangeSet(service, model, fresh, again, gone, lastSyncAt), QStringLiteral("change set"));
            ++changeSets;
        }
        if (room && chance(0.1)) {
            const int n = model->next;
            model->state[model->next++] = State::inserting;
            startDetached(pushEvent(socket.get(), db.get(), model, n, false), QStringLiteral("new message"));
            ++events;
        }
        if (room && chance(0.06)) {
            if (const int n = takeLive(); n >= 0) {
                startDetached(pushEvent(socket.get(), db.get(), model, n, true), QStringLiteral("deletion"));
                ++events;
                ++deletions;
            }
        }
        if (model->inFlight < 24) {
            if (chance(0.3)) {
                startDetached(readChat(db.get(), model, between(1, chatCount)), QStringLiteral("read"));
                ++reads;
            }
            if (chance(0.05)) {
                startDetached(readOther(db.get(), model, between(0, 2)), QStringLiteral("read"));
                ++reads;
            }
        }
        if (!warmRss && clock.elapsed() >= warmUpMs)
            warmRss = soak::residentKb();
        if (clock.elapsed() >= nextSample) {
            samples << QString::number(soak::residentKb());
            nextSample += 10000;
        }
        QTest::qWait(between(0, 3));
    }

    ASSERT_TRUE(eventually([&] { return model->inFlight == 0; }, 60000)) << "work still in flight";
    // The last change set sets the cursor.
    lastSyncAt = DateTime::now().toUtc().toIsoString();
    awaitTask(applyChangeSet(service, model, {}, {}, {}, lastSyncAt));
    // The service's own handlers of the last events (a chat fetched for a new message) end before the sample.
    ASSERT_TRUE(settled());
    const std::int64_t endRss = soak::residentKb();

    QHash<QString, int> seen;
    QHash<QString, QString> contents;
    for (const QVariantMap &row : awaitTask(db->readOnlyQuery(QStringLiteral("SELECT id, content FROM messages")))) {
        const QString id = row.value(QStringLiteral("id")).toString();
        ++seen[id];
        contents[id] = row.value(QStringLiteral("content")).toString();
    }
    int live = 0;
    for (int n = 0; n < model->next; ++n) {
        const QString id = idOf(n);
        if (model->state[n] == State::live) {
            ++live;
            if (seen.value(id) != 1)
                model->fail(QStringLiteral("%1 is in the cache %2 times").arg(id).arg(seen.value(id)));
            else if (contents.value(id) != contentOf(n))
                model->fail(QStringLiteral("%1 has the text \"%2\"").arg(id, contents.value(id)));
        } else if (model->state[n] == State::deleted && seen.contains(id)) {
            model->fail(QStringLiteral("%1 was deleted but is in the cache").arg(id));
        } else if (model->state[n] != State::deleted) {
            model->fail(QStringLiteral("%1 is still in flight").arg(id));
        }
    }
    if (seen.size() != live)
        model->fail(QStringLiteral("the cache holds %1 messages, %2 expected").arg(seen.size()).arg(live));
    const auto cursor = awaitTask(db->getSyncMeta());
    if (cursor != lastSyncAt)
        model->fail(QStringLiteral("the cursor is %1, the last change set's %2")
                        .arg(cursor.value_or(QStringLiteral("(none)")), lastSyncAt));

    const QString summary = QStringLiteral("seed %1: %2 messages written, %3 deleted, %4 change sets, %5 events, %6 "
                                           "reads, %7 pushes; the cache holds %8 messages")
                                .arg(seed)
                                .arg(model->next)
                                .arg(deletions)
                                .arg(changeSets)
                                .arg(events)
                                .arg(reads)
                                .arg(model->pushes)
                                .arg(seen.size());
    soak::report(qPrintable(summary));
    const QString memory
        = QStringLiteral("resident memory: %1 kB after warm-up, %2 kB at the end, growth %3 kB (every 10 s: %4)")
              .arg(warmRss)
              .arg(endRss)
              .arg(endRss - warmRss)
              .arg(samples.join(QLatin1Char(' ')));
    soak::report(qPrintable(memory));

    EXPECT_TRUE(model->problems.isEmpty()) << "seed " << seed << ":\n"
                                           << model->problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(model->next, 0);
    ASSERT_GT(warmRss, 0);
    EXPECT_LT(endRss - warmRss, soak::allowedGrowthKb) << qPrintable(memory);
}

} // namespace
} // namespace moxil::test
