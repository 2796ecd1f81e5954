// The socket link, the synchronisation and the receipt of encrypted direct messages for minutes against a
// loopback backend that goes away at random (connections cut, new ones refused) while people keep posting
// and deleting messages, direct messages keep arriving and the user keeps sending. At the end the cache
// holds every message exactly once and no deleted one, the cursor is the backend's last answer, every
// envelope is acknowledged, and the heap grew by less than 5 MB after the warm-up, leaving out what grows by
// design: the test's own record of every message posted and SQLite's bounded page caches.

#include "outage_proxy.h"
#include "soak_support.h"
#include "soak_world.h"

#include "core/utils/background_task.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "data/datasources/socket/socket_data_source.h"
#include "data/local/local_database.h"
#include "data/signal/signal_test_support.h"
#include "data/sync/dm_repository.h"
#include "data/sync/sync_service.h"
#include "platform/preferences.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QTest>

#include <chrono>
#include <deque>
#include <random>

namespace moxil::test {
namespace {

using nlohmann::json;

const QString rowIdKey = QStringLiteral("signal_device_row_id");
const QString tokenKey = QStringLiteral("jwt_token");
const QList<std::int64_t> groupChats = { 7, 8, 9 };

// A text of 1 to 300 characters, now and then with letters outside ASCII and an emoji.
QString randomText(std::mt19937 &random, const char *tag, int number)
{
    static const QStringList words
        = { QStringLiteral("hello"), QStringLiteral("привет"), QStringLiteral("مرحبا"), QStringLiteral("你好"),
              QStringLiteral("🙂"), QStringLiteral("map"), QStringLiteral("square"), QStringLiteral("ok") };
    QString text = QStringLiteral("%1 %2").arg(QLatin1String(tag)).arg(number);
    const int extra = std::uniform_int_distribution<int>(0, 40)(random);
    for (int i = 0; i < extra; ++i)
        text += QLatin1Char(' ') + words[std::uniform_int_distribution<int>(0, int(words.size()) - 1)(random)];
    return text;
}

class LinkSoakTest : public SignalTest {
protected:
    void SetUp() override
    {
        SignalTest::SetUp();
        backend = std::make_unique<FakeBackend>();
        proxy = std::make_unique<OutageProxy>(backend->port());
        qputenv("MOXIL_API_BASE_URL", proxy->baseUrl().toUtf8());
        const FakeBackend::Account *alice = backend->accountByEmail(QString::fromLatin1(FakeBackend::knownEmail));
        userId = alice->id;
        secureWrite(tokenKey, backend->issueToken(userId, 24 * 3600));
        Preferences::setInt(rowIdKey, SoakWorld::myDeviceRowId);
        db = std::make_unique<LocalDatabase>();
        awaitTask(db->init());
        socket = std::make_unique<SocketDataSource>(*api);
        // The real back-off (2 s doubling to 30 s), four times faster: more outages fit into the run.
        socket->setReconnectInterval([](int seconds) { return std::chrono::milliseconds(seconds * 250); });
        dm = std::make_shared<DmRepository>(api, http, *db);
        service = std::make_unique<SyncService>(api, *db, dm, *socket);
        SyncService::currentUserId.reset();
    }

    void TearDown() override
    {
        service.reset();
        socket.reset();
        // Detached handlers reach their end before the cache goes.
        EXPECT_TRUE(detachedTasksEnded());
        dm.reset();
        db.reset();
        proxy.reset();
        backend.reset();
        world.reset();
        Preferences::remove(rowIdKey);
        secureRemove(tokenKey);
        SyncService::currentUserId.reset();
        qunsetenv("MOXIL_API_BASE_URL");
        SignalTest::TearDown();
    }

    // Encrypted messages of one fresh sender to this device, in sending order: a pre-key message, then
    // ordinary ones.
    std::vector<std::pair<int, QString>> encryptFromNode(const QStringList &texts)
    {
        const auto signal = awaitTask(SignalService::instance());
        const json bundle = makeBundle(*signal->store(), 1, 61);
        json messages = json::array();
        for (const QString &text : texts)
            messages.push_back({ { "text", text.toStdString() } });
        const json output = runSender({ { "bundle", bundle }, { "messages", messages }, { "acknowledgedAfter", 1 } });
        std::vector<std::pair<int, QString>> sent;
        for (const json &m : output.at("messages"))
            sent.emplace_back(m.at("type").get<int>(), QString::fromStdString(m.at("body").get<std::string>()));
        return sent;
    }

    QStringList column(const QString &sql, const QVariantList &arguments = {})
    {
        QStringList values;
        for (const QVariantMap &row : awaitTask(db->readOnlyQuery(sql, arguments)))
            values.append(row.first().toString());
        return values;
    }

    // What the cache holds against what the backend holds; empty when they agree. `complete` also compares
    // the direct messages, the cursor and the envelopes, which only a settled run must have in step.
    QStringList differences(bool complete)
    {
        QStringList found;
        QHash<QString, int> seen;
        QHash<QString, QString> contents;
        for (const QVariantMap &row :
            awaitTask(db->readOnlyQuery(QStringLiteral("SELECT id, content FROM messages")))) {
            const QString id = row.value(QStringLiteral("id")).toString();
            ++seen[id];
            contents[id] = row.value(QStringLiteral("content")).toString();
        }
        const auto direct = [](const QString &id) { return id.startsWith(QLatin1String("dm")); };
        for (const auto &[id, message] : world->liveMessages()) {
            if (!complete && direct(id))
                continue;
            const int times = seen.value(id);
            if (times != 1)
                found << QStringLiteral("%1 is in the cache %2 times").arg(id).arg(times);
            else if (contents.value(id) != message.content)
                found << QStringLiteral("%1 has the text \"%2\" instead of \"%3\"")
                             .arg(id, contents.value(id), message.content);
        }
        for (const QString &id : world->deletedIds())
            if (seen.contains(id))
                found << QStringLiteral("%1 was deleted but is in the cache").arg(id);
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            if (!world->liveMessages().count(it.key()) && !world->deletedIds().contains(it.key())
                && (complete || !direct(it.key())))
                found << QStringLiteral("%1 is in the cache but the backend never had it").arg(it.key());
        if (!complete)
            return found;
        const auto cursor = awaitTask(db->getSyncMeta());
        if (cursor != world->lastSyncAt())
            found << QStringLiteral("the cursor is %1, the backend's last answer %2")
                         .arg(cursor.value_or(QStringLiteral("(none)")), world->lastSyncAt());
        if (world->pendingEnvelopes() != 0)
            found << QStringLiteral("%1 envelopes are not acknowledged").arg(world->pendingEnvelopes());
        const QStringList kept = queryTexts(QStringLiteral("SELECT envelope_id FROM pending_plaintexts"));
        if (!kept.isEmpty())
            found << QStringLiteral("kept texts of envelopes %1 remain").arg(kept.join(QLatin1Char(',')));
        return found;
    }

    std::unique_ptr<FakeBackend> backend;
    std::unique_ptr<OutageProxy> proxy;
    std::unique_ptr<SoakWorld> world;
    std::int64_t userId = 0;
    std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
    std::shared_ptr<ApiDataSource> api = std::make_shared<ApiDataSource>(http);
    std::unique_ptr<LocalDatabase> db;
    std::unique_ptr<SocketDataSource> socket;
    std::shared_ptr<DmRepository> dm;
    std::unique_ptr<SyncService> service;
};

// One send of the user's at a time; a failed one is tried again later, as the resend action would.
struct Sender {
    std::deque<QString> queue;
    bool busy = false;
    int failures = 0;
    QElapsedTimer sinceFailure; // a failed send waits a moment before the next try
};

QCoro::Task<void> sendOne(
    std::shared_ptr<DmRepository> dm, std::shared_ptr<Sender> sender, QString text, std::int64_t userId)
{
    try {
        co_await dm->sendText(SoakWorld::directChat, text, userId);
    } catch (const std::exception &) {
        ++sender->failures;
        sender->queue.push_back(text);
        sender->sinceFailure.start();
    }
    sender->busy = false;
}

TEST_F(LinkSoakTest, MessagesDeletionsAndDirectMessagesSurviveOutages)
{
    soak::QuietLog log({ QStringLiteral("Connected to WebSocket"), QStringLiteral("Scheduling WebSocket reconnect"),
        QStringLiteral("[SyncService] Sync endpoint failed"), QStringLiteral("DmRepository: dropped an envelope"),
        QStringLiteral("DmRepository: the text of envelope") });
    const std::uint32_t seed = soak::seed("socket link under outages");
    std::mt19937 random(seed);
    const auto chance = [&random](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
    const auto between = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const qint64 durationMs = qint64(soak::durationSeconds()) * 1000;

    // About one direct message a second; all encrypted up front by the independent sender.
    QStringList dmTexts;
    for (int i = 0; i < soak::durationSeconds() + 10; ++i)
        dmTexts << randomText(random, "dm", i);
    const auto encrypted = encryptFromNode(dmTexts);
    ASSERT_EQ(encrypted.size(), std::size_t(dmTexts.size()));

    world = std::make_unique<SoakWorld>(*backend, userId, groupChats);
    QElapsedTimer clock;
    clock.start();
    qint64 linkOpenedAt = -1, upSince = 0, lastCheckpoint = -4000;
    QObject::connect(socket.get(), &SocketDataSource::connected, this->socket.get(),
        [&linkOpenedAt, &clock] { linkOpenedAt = clock.elapsed(); });
    // Runs with an odd seed start with the backend away, as an application opened without a network.
    const bool startDown = (seed & 1) != 0;
    proxy->setDown(startDown);
    awaitTask(service->initialize(userId));

    QStringList deletable; // group messages the backend still has
    const auto sender = std::make_shared<Sender>();
    std::size_t nextDm = 0;
    int posted = 0, deleted = 0, outages = 0, cutsWhileUp = 0, sends = 0;
    const qint64 warmUpMs = std::min<qint64>(20000, durationMs / 5);
    std::int64_t warmRss = 0, warmHeap = 0, warmBookkeeping = 0, warmPageCache = 0;
    int checkpoints = 0;
    QStringList samples; // resident memory every 10 s, kB
    qint64 nextSample = 0;
    QStringList stale; // what checkpoints found missing or left over while the link stood

    qint64 nextSwitch = between(1000, 5000);
    while (clock.elapsed() < durationMs) {
        const qint64 now = clock.elapsed();
        if (now >= nextSwitch) {
            // Up for 1 to 10 s, down for 0.3 to 5 s; the last stretch of the run stays up.
            const bool goDown = !proxy->isDown() && now < durationMs - 8000;
            if (goDown)
                ++outages;
            else if (proxy->isDown())
                upSince = now;
            proxy->setDown(goDown);
            nextSwitch = now + (goDown ? between(300, 5000) : between(1000, 10000));
        } else if (!proxy->isDown() && chance(0.005)) {
            proxy->cutAll(); // a drop that is not refused: the link comes back at its next try
            ++cutsWhileUp;
        }

        const int action = between(0, 99);
        if (action < 50) {
            const std::int64_t chat = groupChats[between(0, int(groupChats.size()) - 1)];
            deletable << world->postMessage(chat, between(20, 30), randomText(random, "msg", posted));
            ++posted;
        } else if (action < 70 && !deletable.isEmpty()) {
            const int index = between(0, int(deletable.size()) - 1);
            if (world->deleteMessage(deletable.takeAt(index)))
                ++deleted;
        } else if (action < 76 && nextDm < encrypted.size()) {
            world->postEncrypted(encrypted[nextDm].first, encrypted[nextDm].second, dmTexts[int(nextDm)]);
            ++nextDm;
        } else if (action < 80) {
            sender->queue.push_back(randomText(random, "mine", sends++));
        }
        if (!sender->busy && !sender->queue.empty()
            && (!sender->sinceFailure.isValid() || sender->sinceFailure.elapsed() > 500)) {
            sender->busy = true;
            QString text = sender->queue.front();
            sender->queue.pop_front();
            startDetached(sendOne(dm, sender, std::move(text), userId), QStringLiteral("send"));
        }
        // A checkpoint: with the backend up for 3 s and the link open for 2 s, the synchronisation and the
        // pushes must have brought the cache in step (direct messages aside: an envelope that overtook the
        // pre-key message waits for its next offer). Posting pauses for the pushes in flight.
        if (!proxy->isDown() && socket->isConnected() && now - upSince > 3000 && linkOpenedAt >= 0
            && now - linkOpenedAt > 2000 && now - lastCheckpoint > 4000) {
            lastCheckpoint = now;
            ++checkpoints;
            QTest::qWait(300);
            // A busy machine may still be handling the last pushes: only what stays wrong for 3 s counts.
            if (!differences(false).isEmpty()) {
                QTest::qWait(3000);
                for (const QString &line : differences(false))
                    if (stale.size() < 30)
                        stale << QStringLiteral("at %1 ms: %2").arg(clock.elapsed()).arg(line);
            }
        }
        // The backend's own record of every request would grow without end.
        backend->clearRequests();
        if (!warmRss && now >= warmUpMs) {
            warmRss = soak::residentKb();
            warmHeap = soak::heapInUseKb();
            warmPageCache = soak::sqlitePageCacheKb();
            warmBookkeeping = world->bookkeepingKb() + qint64(deletable.capacity()) * 24 / 1024;
        }
        if (now >= nextSample) {
            samples << QString::number(soak::residentKb());
            nextSample += 10000;
        }
        QTest::qWait(between(5, 60));
    }

    // The backend stays up; the link comes back by itself. Envelopes that did not decrypt yet (an ordinary
    // message that overtook the pre-key message) are offered again as the backend does now and then.
    proxy->setDown(false);
    QElapsedTimer settle;
    settle.start();
    QStringList remaining;
    while (settle.elapsed() < 90000) {
        if (sender->queue.empty() && !sender->busy && socket->isConnected()) {
            remaining = differences(true);
            if (remaining.isEmpty())
                break;
        }
        if (!sender->busy && !sender->queue.empty()) {
            sender->busy = true;
            QString text = sender->queue.front();
            sender->queue.pop_front();
            startDetached(sendOne(dm, sender, std::move(text), userId), QStringLiteral("send"));
        }
        QTest::qWait(2000);
        if (world->pendingEnvelopes() > 0)
            world->offerAgain();
    }
    const qint64 settleMs = settle.elapsed();
    if (!remaining.isEmpty() || !socket->isConnected())
        remaining.prepend(QStringLiteral("after settling: link connected %1, connecting %2, reconnect pending %3")
                              .arg(socket->isConnected())
                              .arg(socket->isConnecting())
                              .arg(socket->isReconnectPending()));
    // The handlers of the last events and sends end before the sample.
    ASSERT_TRUE(settled());
    const std::int64_t endRss = soak::residentKb();
    const std::int64_t endHeap = soak::heapInUseKb();
    const std::int64_t endPageCache = soak::sqlitePageCacheKb();
    const std::int64_t endBookkeeping = world->bookkeepingKb() + qint64(deletable.capacity()) * 24 / 1024;
    // What the client kept: the heap's growth without the growth of this test's record of the backend (every
    // message ever posted stays in it, about 8 kB a second) and of SQLite's page caches, which fill up to
    // their bound as the file grows (about 4 kB a second here). Still counted: what the keyring library
    // keeps for every token read (libsecret 0.20 keeps about 1 kB a lookup, one per request).
    const std::int64_t clientGrowth
        = (endHeap - warmHeap) - (endBookkeeping - warmBookkeeping) - (endPageCache - warmPageCache);

    const QString summary
        = QStringLiteral("seed %1: %2 group messages posted, %3 deleted, %4 direct messages, %5 own sends (%6 failed "
                         "and were sent again); %7 outages and %8 cuts while up (%9 connections cut); link opened %10 "
                         "times, %11 reconnects scheduled, %12 syncs answered (%13 failed at the client); %14 envelope "
                         "offers repeated, %15 dropped undecrypted; settled in %16 ms; cache holds %17 messages; %18 "
                         "checkpoints; started %19")
              .arg(seed)
              .arg(posted)
              .arg(deleted)
              .arg(nextDm)
              .arg(world->sentByClient())
              .arg(sender->failures)
              .arg(outages)
              .arg(cutsWhileUp)
              .arg(proxy->cutConnections())
              .arg(log.count(QStringLiteral("Connected to WebSocket")))
              .arg(log.count(QStringLiteral("Scheduling WebSocket reconnect")))
              .arg(world->syncAnswers())
              .arg(log.count(QStringLiteral("[SyncService] Sync endpoint failed")))
              .arg(world->offersAgain())
              .arg(log.count(QStringLiteral("DmRepository: dropped an envelope")))
              .arg(settleMs)
              .arg(column(QStringLiteral("SELECT COUNT(*) FROM messages")).value(0))
              .arg(checkpoints)
              .arg(startDown ? QStringLiteral("down") : QStringLiteral("up"));
    soak::report(qPrintable(summary));
    const QString memory
        = QStringLiteral("resident memory: %1 kB after warm-up, %2 kB at the end, growth %3 kB (every 10 s: %4); "
                         "heap in use %5 kB -> %6 kB, of which the test's record of the backend %7 kB -> %8 kB "
                         "and SQLite's page caches %9 kB -> %10 kB; the client's growth %11 kB")
              .arg(warmRss)
              .arg(endRss)
              .arg(endRss - warmRss)
              .arg(samples.join(QLatin1Char(' ')))
              .arg(warmHeap)
              .arg(endHeap)
              .arg(warmBookkeeping)
              .arg(endBookkeeping)
              .arg(warmPageCache)
              .arg(endPageCache)
              .arg(clientGrowth);
    soak::report(qPrintable(memory));

    EXPECT_TRUE(stale.isEmpty()) << "seed " << seed << ":\n" << stale.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(checkpoints, 0);
    EXPECT_TRUE(remaining.isEmpty()) << "seed " << seed << ":\n"
                                     << remaining.mid(0, 30).join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(outages, 0);
    EXPECT_GT(nextDm, 0u);
    ASSERT_GT(warmRss, 0);
    EXPECT_LT(clientGrowth, soak::allowedGrowthKb) << qPrintable(memory);
    // Outside the heap: thread stacks, mappings and the holes malloc_trim cannot hand back (about 4 kB a second
    // here); a connection or thread that is never ended shows here.
    EXPECT_LT((endRss - warmRss) - (endHeap - warmHeap), soak::allowedGrowthKb) << qPrintable(memory);
}

} // namespace
} // namespace moxil::test
