// The local cache's hot paths: storing a synchronisation's messages, and reading a chat's newest page.
//
//   BM_InsertMessages      10,000 synced messages through LocalDatabase::insertMessages
//   BM_BareSqliteInsert    the same rows through one bare prepared statement in one transaction
//   BM_NewestMessages      getMessages of a chat holding 100,000 messages (the newest 50)
//
// Both inserts run on files with the same schema and settings; compare their items_per_second.

#include "core/db/database_paths.h"
#include "data/local/local_database.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

using namespace moxil;

namespace {

// The number of messages per insert run, also used for `items_per_second` in both insert
// benchmarks.
constexpr int batchSize = 10000;

// Builds one synced message with a unique id, one of 40 senders, one second between messages, and
// one reaction on every fifth message. For example, i = 7 gives id "1000007", sender 107, sent at
// 1700000007000 ms, and no reaction.
Message syncedMessage(int i, const QString &chatId)
{
    Message m;
    m.id = QString::number(1000000 + i);
    m.chatId = chatId;
    m.senderId = 100 + i % 40;
    m.content = QStringLiteral("Message number %1: see you at the square by the fountain at seven?").arg(i);
    m.sentAt = DateTime::fromMillis(1700000000000LL + i * 1000LL, false);
    MessageSender sender;
    sender.id = m.senderId;
    sender.name = QStringLiteral("User %1").arg(m.senderId);
    sender.username = QStringLiteral("user%1").arg(m.senderId);
    sender.avatarEmoji = QStringLiteral("🦊");
    sender.avatarColor = QStringLiteral("#FF8800");
    sender.reputationScore = 120;
    m.sender = sender;
    if (i % 5 == 0)
        m.reactions = {MessageReaction{m.id, QStringLiteral("7"), QStringLiteral("👍"), m.sentAt}};
    return m;
}

QList<Message> syncBatch()
{
    QList<Message> messages;
    messages.reserve(batchSize);
    for (int i = 0; i < batchSize; ++i)
        messages << syncedMessage(i, QString::number(1 + i % 20));
    return messages;
}

// Any SQL failure prints the statement with sqlite's message and aborts, so a broken setup never
// yields a timing.
void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        fprintf(stderr, "%s: %s\n", sql, error);
        sqlite3_free(error);
        std::abort();
    }
}

// The database directory is set before `LocalDatabase` is built so its file lands in the temporary
// directory. `db` is declared after `dir`, so it is destroyed first and the file is closed before
// the directory goes.
struct Cache {
    QTemporaryDir dir;
    std::unique_ptr<LocalDatabase> db;
    Cache()
    {
        setDatabasesDirectory(dir.path());
        db = std::make_unique<LocalDatabase>();
        QCoro::waitFor(db->init());
    }
};

void BM_InsertMessages(benchmark::State &state)
{
    Cache cache;
    const QList<Message> messages = syncBatch();
    for (auto _ : state) {
        // Clearing happens outside the timed region, so every timed insert starts on an empty
        // table rather than replacing rows.
        state.PauseTiming();
        QCoro::waitFor(cache.db->clearAll());
        state.ResumeTiming();
        QCoro::waitFor(cache.db->insertMessages(messages));
    }
    state.SetItemsProcessed(state.iterations() * batchSize);
}
// Wall-clock time is used because `waitFor` spends time waiting, which this thread's CPU time
// would leave out.
BENCHMARK(BM_InsertMessages)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same rows, already in their column form, through the C API alone.
void BM_BareSqliteInsert(benchmark::State &state)
{
    Cache cache; // creates the schema and sets the same journal mode in a file of its own
    const QString path = cache.db->path();
    // The path is read before the cache's own connection is closed, leaving the bare connection as
    // the only user of the file.
    cache.db.reset();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    exec(db, "PRAGMA journal_mode = WAL");
    // `synchronous` is a per-connection setting, so it has to be set again on this connection to
    // match the cache.
    exec(db, "PRAGMA synchronous = NORMAL");

    // Rows are fully converted to strings and JSON before timing starts, so the loop measures only
    // binding, stepping and committing.
    struct Row {
        std::string id, chatId, content, type, sender, reactions, status;
        sqlite3_int64 senderId, sentAt;
    };
    std::vector<Row> rows;
    for (const Message &m : syncBatch()) {
        const MessageSender &s = *m.sender;
        const nlohmann::json sender = {{"id", s.id},
                                       {"name", s.name->toStdString()},
                                       {"username", s.username->toStdString()},
                                       {"avatar_url", nullptr},
                                       {"avatar_emoji", s.avatarEmoji->toStdString()},
                                       {"avatar_color", s.avatarColor->toStdString()},
                                       {"reputation_score", s.reputationScore},
                                       {"trust_level", s.trustLevel},
                                       {"is_verified", s.isVerified},
                                       {"is_local", s.isLocal}};
        nlohmann::json reactions = nlohmann::json::array();
        for (const MessageReaction &r : m.reactions)
            reactions.push_back(nlohmann::json(r.toJson()));
        // An empty reactions string stands for "no reactions" and is later bound as NULL, not as
        // an empty array.
        rows.push_back(Row{m.id.toStdString(), m.chatId.toStdString(), m.content.toStdString(), "text", sender.dump(),
                           m.reactions.isEmpty() ? std::string() : reactions.dump(), "sent", m.senderId,
                           m.sentAt.toMillis()});
    }
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT OR REPLACE INTO messages (id, chat_id, sender_id, content, type, is_pinned, sent_at, "
                       "expires_at, sender_json, reactions_json, metadata, status) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    // `SQLITE_STATIC` makes sqlite use the strings without copying them, which relies on `rows`
    // living until the statement is finalized.
    auto text = [&](int i, const std::string &s) { sqlite3_bind_text(insert, i, s.data(), int(s.size()), SQLITE_STATIC); };
    for (auto _ : state) {
        state.PauseTiming();
        exec(db, "DELETE FROM messages");
        state.ResumeTiming();
        // The whole batch is one transaction with a single commit, and IMMEDIATE takes the write
        // lock at the start.
        exec(db, "BEGIN IMMEDIATE");
        for (const Row &r : rows) {
            text(1, r.id);
            text(2, r.chatId);
            sqlite3_bind_int64(insert, 3, r.senderId);
            text(4, r.content);
            text(5, r.type);
            // Columns 6, 8 and 11 are the constant unpinned flag, no expiry and no metadata.
            sqlite3_bind_int64(insert, 6, 0);
            sqlite3_bind_int64(insert, 7, r.sentAt);
            sqlite3_bind_null(insert, 8);
            text(9, r.sender);
            if (r.reactions.empty())
                sqlite3_bind_null(insert, 10);
            else
                text(10, r.reactions);
            sqlite3_bind_null(insert, 11);
            text(12, r.status);
            if (sqlite3_step(insert) != SQLITE_DONE)
                std::abort();
            // Reset lets the same prepared statement run for the next row; each of its bindings is
            // overwritten there.
            sqlite3_reset(insert);
        }
        exec(db, "COMMIT");
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * batchSize);
}
BENCHMARK(BM_BareSqliteInsert)->Unit(benchmark::kMillisecond)->UseRealTime();

// The newest page of a chat with 100,000 messages, among 20,000 of other chats.
void BM_NewestMessages(benchmark::State &state)
{
    Cache cache;
    QList<Message> messages;
    // The first 100,000 messages go to chat "1" and the other 20,000 to chats "2" to "21" (for
    // example, i = 100000 gives "2"). Batches of 20,000 divide 120,000 exactly, so nothing is left
    // unflushed after the loop.
    for (int i = 0; i < 120000; ++i) {
        messages << syncedMessage(i, i < 100000 ? QStringLiteral("1") : QString::number(2 + i % 20));
        if (messages.size() == 20000) {
            QCoro::waitFor(cache.db->insertMessages(messages));
            messages.clear();
        }
    }
    for (auto _ : state) {
        const QList<Message> page = QCoro::waitFor(cache.db->getMessages(QStringLiteral("1")));
        // A page of any other size aborts, so the benchmark cannot time a wrong or empty result.
        if (page.size() != 50)
            std::abort();
        benchmark::DoNotOptimize(page);
    }
}
// Ten repetitions are run, and only their aggregates (mean, median, standard deviation) are
// reported.
BENCHMARK(BM_NewestMessages)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // the cache resumes its callers through the event loop
    benchmark::Initialize(&argc, argv);
    // Unknown command-line arguments end the run with status 1 before any benchmark starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
