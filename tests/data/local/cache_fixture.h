/*
 * Shared set-up for the local cache tests. CacheTest points the databases directory at a fresh
 * temporary folder before each test and opens a LocalDatabase there on demand. RawDb opens the
 * same file through the SQLite C API, so tests can seed rows the cache never wrote or read back
 * what it stored. The sample builders fill the fields the tests compare, with times given as
 * millisecond counts.
 */
#pragma once

// A cache over a fresh temporary databases folder, raw SQLite access to the same file, and sample values.

#include "core/db/database_paths.h"
#include "data/local/local_database.h"
#include "support/wait.h"

#include <QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <vector>

namespace moxil::testing {

// Cache operations run to their end with the shared helper, which also rethrows a failure.
using test::awaitTask;

// Statements straight on a database file, for building old files and inspecting what the cache wrote.
class RawDb {
public:
    explicit RawDb(const QString &path)
    {
        // Opens the file read-write and creates it if missing. A failure is recorded as a
        // non-fatal test failure instead of being thrown.
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << path.toStdString();
        // While the cache's own connection holds a lock, statements retry for up to five seconds
        // instead of failing at once with SQLITE_BUSY.
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~RawDb() { sqlite3_close(m_db); }
    RawDb(const RawDb &) = delete;
    RawDb &operator=(const RawDb &) = delete;

    void exec(const std::string &sql)
    {
        char *error = nullptr;
        // The error text is allocated by SQLite, so it is released with sqlite3_free after being
        // reported.
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << (error ? error : "?");
            sqlite3_free(error);
        }
    }
    // Every row of a query, each column as text ("NULL" for NULL).
    std::vector<std::vector<std::string>> rows(const std::string &sql)
    {
        std::vector<std::vector<std::string>> result;
        sqlite3_stmt *stmt = nullptr;
        // A length of -1 makes SQLite read up to the terminating NUL; if preparing fails, the
        // caller gets no rows.
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(m_db);
            return result;
        }
        // Stepping stops at the first result that is not a row, whether SQLITE_DONE or an error,
        // and an error there is not reported.
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
                row.emplace_back(text ? text : "NULL");
            }
            result.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        return result;
    }
    std::string value(const std::string &sql)
    {
        const auto r = rows(sql);
        // The first column of the first row, or "<no row>" when there is none. A COUNT(*) query
        // always yields one row, so it comes back as text such as "1".
        return r.empty() || r[0].empty() ? std::string("<no row>") : r[0][0];
    }

private:
    sqlite3 *m_db = nullptr;
};

class CacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setDatabasesDirectory(dir.path());
    }
    void TearDown() override
    {
        // The database is closed before the directory setting is cleared, and both happen before
        // the QTemporaryDir member deletes the folder.
        db.reset();
        setDatabasesDirectory(QString());
    }
    QString filePath() const { return dir.filePath(LocalDatabase::fileName()); }
    // Opens the cache (creating the file when missing).
    LocalDatabase &open()
    {
        // awaitTask runs init to its end and rethrows its failure, so a test stops here if the
        // cache cannot be opened.
        db = std::make_unique<LocalDatabase>();
        awaitTask(db->init());
        return *db;
    }

    QTemporaryDir dir;
    std::unique_ptr<LocalDatabase> db;
};

inline DateTime millis(std::int64_t ms)
{
    return DateTime::fromMillis(ms, false);
}

inline Message sampleMessage(const QString &id, const QString &chatId, std::int64_t sentAtMs)
{
    Message m;
    m.id = id;
    m.chatId = chatId;
    m.senderId = 7;
    m.content = QStringLiteral("hello ") + id;
    m.sentAt = millis(sentAtMs);
    return m;
}

inline Chat sampleChat(std::int64_t id, std::int64_t updatedAtMs)
{
    Chat c;
    c.id = id;
    c.name = QStringLiteral("Chat %1").arg(id);
    c.ownerId = 3;
    // createdAt is set a second before updatedAt, so the chat is not updated before it was
    // created.
    c.createdAt = millis(updatedAtMs - 1000);
    c.updatedAt = millis(updatedAtMs);
    return c;
}

inline Point samplePoint(std::int64_t id, std::int64_t createdAtMs, bool favourite)
{
    Point p;
    p.id = id;
    p.name = QStringLiteral("Point %1").arg(id);
    p.description = QStringLiteral("A place");
    p.latitude = 55.75;
    p.longitude = 37.61;
    p.chatId = 10;
    p.ownerId = 3;
    p.createdAt = millis(createdAtMs);
    p.placedAt = millis(createdAtMs);
    p.isFavorited = favourite;
    // The count follows the flag: 2 when favourited, 0 otherwise.
    p.favoritesCount = favourite ? 2 : 0;
    return p;
}

} // namespace moxil::testing
