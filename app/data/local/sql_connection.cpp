/*
 * Wraps SQLite's C API. SqlConnection opens the file, runs parameterless text through exec, and
 * prepares statements either cached by their exact text (prepare) or uncached (prepareOnce).
 * SqlStatement binds values by position, steps through rows and reads columns. Every failure goes
 * through throwSqlite or fail into a DatabaseError that carries the extended result code. A Cached
 * handle resets its statement when it goes, and the connection finalizes every cached statement
 * before closing the file. SqlTransaction pairs BEGIN with a ROLLBACK in its destructor unless
 * commit succeeded.
 */
#include "data/local/sql_connection.h"

#include "data/local/database_error.h"

#include <QFile>

#include <sqlite3.h>

namespace moxil {

namespace {

[[noreturn]] void throwSqlite(sqlite3 *db, int rc, const QString &context)
{
    // The connection's extended code is preferred. If it is 0, the code passed in is used.
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    const char *message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw DatabaseError(context + QStringLiteral(": ") + QString::fromUtf8(message), code ? code : rc);
}

} // namespace

// Example: table "drafts" with columns chat_id, text, updated_at gives "INSERT OR REPLACE INTO
// drafts (chat_id, text, updated_at) VALUES (?, ?, ?)". Table and column names are spliced in
// unquoted, exactly as given.
std::string replacingInsertSql(const char *table, const SqlRow &row)
{
    std::string sql = "INSERT OR REPLACE INTO ";
    sql += table;
    sql += " (";
    std::string values;
    for (size_t i = 0; i < row.columns.size(); ++i) {
        if (i) {
            sql += ", ";
            values += ", ";
        }
        sql += row.columns[i].first;
        values += '?';
    }
    sql += ") VALUES (";
    sql += values;
    sql += ')';
    return sql;
}

// ---- SqlStatement

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(m_stmt);
}

void SqlStatement::fail(int rc, const char *what) const
{
    // sqlite3_sql can return null, in which case an empty string is put in the message.
    const char *sql = sqlite3_sql(m_stmt);
    throwSqlite(m_db, rc, QStringLiteral("%1 failed (%2)").arg(QLatin1String(what), QString::fromUtf8(sql ? sql : "")));
}

SqlStatement &SqlStatement::bind(int index, std::nullptr_t)
{
    if (int rc = sqlite3_bind_null(m_stmt, index); rc != SQLITE_OK)
        fail(rc, "bind");
    return *this;
}

SqlStatement &SqlStatement::bindInt64(int index, std::int64_t value)
{
    if (int rc = sqlite3_bind_int64(m_stmt, index, value); rc != SQLITE_OK)
        fail(rc, "bind");
    return *this;
}

SqlStatement &SqlStatement::bind(int index, double value)
{
    if (int rc = sqlite3_bind_double(m_stmt, index, value); rc != SQLITE_OK)
        fail(rc, "bind");
    return *this;
}

SqlStatement &SqlStatement::bind(int index, const QByteArray &utf8)
{
    // SQLITE_STATIC makes SQLite keep this pointer instead of copying. The length is passed
    // explicitly, so no NUL terminator is needed.
    if (int rc = sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC); rc != SQLITE_OK)
        fail(rc, "bind");
    return *this;
}

// Dispatches on the variant's alternative. The nullptr alternative falls through to binding NULL.
SqlStatement &SqlStatement::bind(int index, const SqlValue &value)
{
    if (const auto *i = std::get_if<std::int64_t>(&value))
        return bindInt64(index, *i);
    if (const auto *d = std::get_if<double>(&value))
        return bind(index, *d);
    if (const auto *t = std::get_if<QByteArray>(&value))
        return bind(index, *t);
    return bind(index, nullptr);
    return *this;
}

SqlStatement &SqlStatement::bindRow(const SqlRow &row)
{
    // Column i binds to parameter i + 1, which matches the column order replacingInsertSql writes.
    for (size_t i = 0; i < row.columns.size(); ++i)
        bind(int(i + 1), row.columns[i].second);
    return *this;
}

bool SqlStatement::step()
{
    // Any result other than ROW or DONE, such as SQLITE_BUSY or a constraint failure, throws with
    // the statement text.
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(rc, "statement");
}

void SqlStatement::run()
{
    // Drains any rows so the statement runs to completion before it is reset.
    while (step()) {
    }
    reset();
}

void SqlStatement::reset()
{
    // Return codes are not checked here, because any step error has already been thrown by step().
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int SqlStatement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString SqlStatement::columnName(int index) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, index));
}

bool SqlStatement::hasColumn(std::string_view name) const
{
    // Names are read once and kept in the mutable m_names, so const readers can fill it. A
    // statement with no result columns leaves it empty, so it is rescanned on every call.
    if (m_names.empty()) {
        const int count = sqlite3_column_count(m_stmt);
        m_names.reserve(count);
        for (int i = 0; i < count; ++i)
            m_names.emplace_back(sqlite3_column_name(m_stmt, i));
    }
    for (const std::string &n : m_names)
        if (n == name)
            return true;
    return false;
}

int SqlStatement::columnIndex(std::string_view name) const
{
    // Both the check and the search are linear scans over m_names.
    if (hasColumn(name)) {
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name)
                return int(i);
    }
    throw DatabaseError(QStringLiteral("No column %1 in the result").arg(QString::fromUtf8(name.data(), name.size())),
                        SQLITE_RANGE);
}

int SqlStatement::type(int index) const
{
    return sqlite3_column_type(m_stmt, index);
}

bool SqlStatement::isNull(int index) const
{
    return sqlite3_column_type(m_stmt, index) == SQLITE_NULL;
}

std::int64_t SqlStatement::int64(int index) const
{
    return sqlite3_column_int64(m_stmt, index);
}

double SqlStatement::real(int index) const
{
    return sqlite3_column_double(m_stmt, index);
}

std::string_view SqlStatement::utf8(int index) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
    const int size = sqlite3_column_bytes(m_stmt, index);
    // A NULL column gives a null pointer, so utf8() returns an empty view and text() returns an
    // empty QString, the same as for ''.
    return data ? std::string_view(data, size_t(size)) : std::string_view();
}

QString SqlStatement::text(int index) const
{
    const std::string_view v = utf8(index);
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

// ---- SqlConnection

std::unique_ptr<SqlConnection> SqlConnection::open(const QString &path)
{
    sqlite3 *db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // NOMUTEX turns off SQLite's locking for this connection, so it relies on a single thread
    // using it.
    const int rc = sqlite3_open_v2(name.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QStringLiteral("Cannot open %1: %2")
                                    .arg(path, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        // sqlite3_open_v2 can allocate a handle even when it fails, so that handle is closed here.
        // Closing a null handle does nothing.
        sqlite3_close(db);
        throw DatabaseError(message, rc);
    }
    // Extended codes let DatabaseError carry specific codes such as SQLITE_CONSTRAINT_PRIMARYKEY
    // instead of only the base code.
    sqlite3_extended_result_codes(db, 1);
    return std::unique_ptr<SqlConnection>(new SqlConnection(db));
}

SqlConnection::~SqlConnection()
{
    // sqlite3_close returns SQLITE_BUSY while unfinalized statements remain, so the cache must be
    // emptied first.
    m_cache.clear(); // finalizes every statement before the close
    sqlite3_close(m_db);
}

void SqlConnection::exec(const char *sql)
{
    char *error = nullptr;
    // Runs each statement in the text in order and stops at the first error. Statements that
    // already ran stay applied unless an enclosing transaction rolls back.
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        throw DatabaseError(QStringLiteral("%1 (%2)").arg(message, QString::fromUtf8(sql)), sqlite3_extended_errcode(m_db));
    }
}

SqlConnection::Cached SqlConnection::prepare(std::string_view sql)
{
    // The key is the exact text, so two texts that differ only in whitespace get separate entries.
    auto it = m_cache.find(std::string(sql));
    if (it != m_cache.end())
        return Cached(*it->second);
    sqlite3_stmt *stmt = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK)
        throwSqlite(m_db, rc, QStringLiteral("Cannot prepare %1").arg(QString::fromUtf8(sql.data(), sql.size())));
    // Each statement sits behind a unique_ptr, so its address survives rehashing and Cached
    // pointers stay valid until the connection is destroyed.
    auto [inserted, ok] = m_cache.emplace(std::string(sql), std::make_unique<SqlStatement>(m_db, stmt));
    return Cached(*inserted->second);
}

std::unique_ptr<SqlStatement> SqlConnection::prepareOnce(const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    // tail is set to the byte after the first statement, which is used to detect extra statements.
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, &tail);
    if (rc != SQLITE_OK)
        throwSqlite(m_db, rc, QStringLiteral("Cannot prepare %1").arg(sql));
    // Text holding only whitespace or comments returns SQLITE_OK with a null statement.
    if (!stmt)
        throw DatabaseError(QStringLiteral("Empty statement"), SQLITE_MISUSE);
    // The statement is wrapped before the tail check, so the unique_ptr finalizes it if that check
    // throws.
    auto result = std::make_unique<SqlStatement>(m_db, stmt);
    if (tail && QByteArray(tail).trimmed().size() > 0)
        throw DatabaseError(QStringLiteral("Only one statement may be given: %1").arg(sql), SQLITE_MISUSE);
    return result;
}

int SqlConnection::changes() const
{
    return sqlite3_changes(m_db);
}

int SqlConnection::userVersion()
{
    auto stmt = prepare("PRAGMA user_version");
    // The Cached handle resets the statement when stmt goes out of scope. An empty result reads as
    // 0.
    return stmt->step() ? int(stmt->int64(0)) : 0;
}

// ---- SqlTransaction

SqlTransaction::SqlTransaction(SqlConnection &connection, Mode mode) : m_connection(connection)
{
    // Deferred waits until the first read or write to take a lock. Immediate and Exclusive take
    // their lock at BEGIN.
    switch (mode) {
    case Mode::Deferred:
        connection.exec("BEGIN");
        break;
    case Mode::Immediate:
        connection.exec("BEGIN IMMEDIATE");
        break;
    case Mode::Exclusive:
        connection.exec("BEGIN EXCLUSIVE");
        break;
    }
}

SqlTransaction::~SqlTransaction()
{
    // ROLLBACK goes through sqlite3_exec directly, with its result ignored, so the destructor
    // never throws.
    if (m_open)
        sqlite3_exec(m_connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqlTransaction::commit()
{
    // m_open is cleared only after COMMIT succeeds. If COMMIT throws, the destructor still rolls
    // back.
    m_connection.exec("COMMIT");
    m_open = false;
}

} // namespace moxil
