#pragma once

// A thin layer over SQLite's C API for the cache's worker thread: one connection, prepared statements
// cached by their text, values bound by position and columns read by name. Every failure throws
// DatabaseError with SQLite's message. Nothing here is thread-safe; the worker is the only user.

#include <QByteArray>
#include <QString>

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace moxil {

// One value handed to a statement: NULL, an integer, a real or UTF-8 text.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, QByteArray>;

// A row handed to the database: column names with their values, in the table's column order.
struct SqlRow {
    std::vector<std::pair<const char *, SqlValue>> columns;
    void add(const char *name, SqlValue value) { columns.emplace_back(name, std::move(value)); }
};

// "INSERT OR REPLACE INTO <table> (<columns>) VALUES (?, ...)" for the row's columns: a stored row with the
// same primary key is removed and the new one takes its place whole.
std::string replacingInsertSql(const char *table, const SqlRow &row);

class SqlStatement {
public:
    SqlStatement(sqlite3 *db, sqlite3_stmt *stmt) : m_db(db), m_stmt(stmt) {}
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;
    ~SqlStatement();

    // Parameters count from 1, as in SQLite. Text is bound without a copy: it must outlive the step.
    SqlStatement &bind(int index, std::nullptr_t);
    SqlStatement &bindInt64(int index, std::int64_t value);
    template<std::integral T>
    SqlStatement &bind(int index, T value)
    {
        return bindInt64(index, std::int64_t(value));
    }
    SqlStatement &bind(int index, double value);
    SqlStatement &bind(int index, const QByteArray &utf8);
    SqlStatement &bind(int index, const SqlValue &value);
    // Binds the row's values to parameters 1..n.
    SqlStatement &bindRow(const SqlRow &row);

    // True while a row is available; false once the statement is done.
    bool step();
    // Runs a statement that returns no rows, then resets it for the next use.
    void run();
    // Clears bindings and rewinds; done automatically when the statement is taken from the cache again.
    void reset();

    // Reading the current row. A missing column name throws DatabaseError.
    int columnIndex(std::string_view name) const;
    bool hasColumn(std::string_view name) const;
    int columnCount() const;
    QString columnName(int index) const;
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL
    int type(int index) const;
    bool isNull(int index) const;
    std::int64_t int64(int index) const;
    double real(int index) const;
    QString text(int index) const;
    std::string_view utf8(int index) const;

    sqlite3_stmt *handle() const { return m_stmt; }

private:
    [[noreturn]] void fail(int rc, const char *what) const;

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt;
    mutable std::vector<std::string> m_names;
};

class SqlConnection {
public:
    // Opens (creating when missing) the file at `path`. Throws DatabaseError.
    static std::unique_ptr<SqlConnection> open(const QString &path);
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;
    ~SqlConnection();

    // One or more statements without parameters or results.
    void exec(const char *sql);
    void exec(const QString &sql) { exec(sql.toUtf8().constData()); }
    // A cached statement, ready for binding; it is reset when the returned handle goes.
    class Cached {
    public:
        explicit Cached(SqlStatement &s) : m_s(&s) {}
        Cached(const Cached &) = delete;
        Cached &operator=(const Cached &) = delete;
        ~Cached() { m_s->reset(); }
        SqlStatement *operator->() const { return m_s; }
        SqlStatement &operator*() const { return *m_s; }

    private:
        SqlStatement *m_s;
    };
    Cached prepare(std::string_view sql);
    // A statement for a one-off text that is not cached.
    std::unique_ptr<SqlStatement> prepareOnce(const QString &sql);

    int changes() const;
    int userVersion();
    sqlite3 *handle() const { return m_db; }

private:
    explicit SqlConnection(sqlite3 *db) : m_db(db) {}

    sqlite3 *m_db;
    std::unordered_map<std::string, std::unique_ptr<SqlStatement>> m_cache;
};

// BEGIN on construction, ROLLBACK on destruction unless commit() ran.
class SqlTransaction {
public:
    enum class Mode { Deferred, Immediate, Exclusive };
    explicit SqlTransaction(SqlConnection &connection, Mode mode = Mode::Immediate);
    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;
    ~SqlTransaction();
    void commit();

private:
    SqlConnection &m_connection;
    bool m_open = true;
};

} // namespace moxil
