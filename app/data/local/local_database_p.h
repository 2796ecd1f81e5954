#pragma once

// What the parts of LocalDatabase share: the pushes a write hands back, how jobs run on the worker, and the
// small statement helpers.

#include "data/local/local_database.h"

#include "core/utils/log_categories.h"
#include "data/local/cache_worker.h"
#include "data/local/sql_connection.h"

#include <QDateTime>

namespace moxil {

// What a write job hands back to the UI thread to push, in this order.
struct LocalDatabase::Pushes {
    std::uint64_t generation = 0;
    bool dropped = false;
    std::vector<std::pair<QString, QList<Message>>> messages;
    std::optional<QList<Chat>> chats;
    std::optional<std::pair<QString, Chat>> chatInfo;
    std::optional<std::int64_t> balance;
    std::optional<QList<Point>> favorites;
};

inline std::int64_t nowMillis()
{
    return QDateTime::currentMSecsSinceEpoch();
}

inline QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

inline void insertRow(SqlConnection &db, const char *table, const SqlRow &row)
{
    auto stmt = db.prepare(replacingInsertSql(table, row));
    stmt->bindRow(row);
    stmt->run();
}

// Writes rows of one form in a single transaction; nothing of a failed batch stays.
template<typename Value, typename ToRow>
void insertBatch(SqlConnection &db, const char *table, const QList<Value> &values, ToRow toRow)
{
    SqlTransaction transaction(db);
    if (!values.isEmpty()) {
        const SqlRow first = toRow(values.first());
        auto stmt = db.prepare(replacingInsertSql(table, first));
        stmt->bindRow(first);
        stmt->run();
        for (qsizetype i = 1; i < values.size(); ++i) {
            const SqlRow row = toRow(values[i]);
            stmt->bindRow(row);
            stmt->run();
        }
    }
    transaction.commit();
}

template<typename Job>
QCoro::Task<void> LocalDatabase::write(Session session, Job job)
{
    ensureOpen();
    const std::uint64_t generation = sessionFor(session);
    // Closures go to coroutines as named values: GCC 12 destroys a closure temporary inside co_await twice.
    auto guarded = [this, generation, job = std::move(job)](auto &db) mutable {
        Pushes p;
        p.generation = generation;
        if (!sessionIsCurrent(generation)) {
            p.dropped = true;
            return p;
        }
        job(*db, p);
        return p;
    };
    const Pushes pushes = co_await m_worker->run(std::move(guarded));
    if (pushes.dropped)
        qCDebug(cacheLog) << "LocalDatabase: dropped a write of an ended session";
    deliver(pushes);
}

template<typename Job>
auto LocalDatabase::read(Job job) -> QCoro::Task<std::invoke_result_t<Job &, SqlConnection &>>
{
    ensureOpen();
    auto onConnection = [job = std::move(job)](auto &db) mutable { return job(*db); };
    co_return co_await m_worker->run(std::move(onConnection));
}

} // namespace moxil
