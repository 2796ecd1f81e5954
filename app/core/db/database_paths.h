#pragma once

// Where the SQLite files live: the per-user application data folder, never the working directory (that
// made the data's location depend on how the program was started). Tests point it elsewhere.

#include <QString>

namespace moxil {

// The folder for "moxil_v1.db" and "moxil_signal.db", created (user-only) when missing.
QString databasesDirectory();
// Overrides the folder for this process; an empty text restores the default.
void setDatabasesDirectory(const QString &path);

} // namespace moxil
