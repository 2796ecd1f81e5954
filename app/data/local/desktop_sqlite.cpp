#include "data/local/desktop_sqlite.h"

#include "data/local/database_error.h"

#include <sqlite3.h>

namespace moxil {

void initDesktopSqlite()
{
    if (sqlite3_threadsafe() == 0)
        throw DatabaseError(QStringLiteral("SQLite was built without thread support"), SQLITE_MISUSE);
    const int rc = sqlite3_initialize();
    if (rc != SQLITE_OK)
        throw DatabaseError(QStringLiteral("Cannot initialise SQLite: %1").arg(QString::fromUtf8(sqlite3_errstr(rc))), rc);
    // Opening and closing an in-memory database proves the library works before the first real file.
    sqlite3 *probe = nullptr;
    const int openRc = sqlite3_open_v2(":memory:", &probe, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_close(probe);
    if (openRc != SQLITE_OK)
        throw DatabaseError(QStringLiteral("Cannot open SQLite: %1").arg(QString::fromUtf8(sqlite3_errstr(openRc))),
                            openRc);
}

} // namespace moxil
