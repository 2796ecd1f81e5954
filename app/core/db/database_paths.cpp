/*
 * Resolves the folder for the database files. A process-wide override is kept under a mutex;
 * otherwise the per-user application data folder plus "/databases" is used, and it is created with
 * owner-only permissions when missing.
 */
#include "core/db/database_paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <mutex>

namespace moxil {

namespace {
std::mutex overrideMutex;
QString overridePath;
} // namespace

QString databasesDirectory()
{
    // The override is copied under the lock and the lock is released before any file-system work.
    QString path;
    {
        std::lock_guard lock(overrideMutex);
        path = overridePath;
    }
    if (path.isEmpty())
        path = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/databases");
    // Permissions are set only on a folder created here; an existing folder keeps its own.
    if (!QDir(path).exists()) {
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return path;
}

void setDatabasesDirectory(const QString &path)
{
    std::lock_guard lock(overrideMutex);
    overridePath = path;
}

} // namespace moxil
