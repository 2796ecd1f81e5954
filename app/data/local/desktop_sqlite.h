#pragma once

namespace moxil {

// Loads and initialises SQLite on the calling (main) thread before anything opens a database. Throws
// DatabaseError when the library cannot be initialised or was built without thread support, which the
// cache's worker thread needs.
void initDesktopSqlite();

} // namespace moxil
