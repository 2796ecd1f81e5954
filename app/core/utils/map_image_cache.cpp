#include "core/utils/map_image_cache.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace moxil {

namespace {
constexpr qint64 maxAgeSeconds = 172800; // 48 hours
}

QString MapImageCache::directory()
{
    return QDir::tempPath() + QStringLiteral("/map_cache");
}

void MapImageCache::cleanupNow(const QDateTime &now)
{
    const QString path = directory();
    if (!QDir().mkpath(path))
        return;
    const QDateTime limit = now.addSecs(-maxAgeSeconds);
    QDirIterator files(path, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        if (file.lastModified() < limit)
            QFile::remove(file.absoluteFilePath());
    }
}

QCoro::Task<void> MapImageCache::cleanup()
{
    try {
        auto work = QtConcurrent::run([] { cleanupNow(QDateTime::currentDateTime()); });
        co_await work;
    } catch (...) {
        // Snapshots are a speed-up only: a failed clean-up changes nothing the user sees.
    }
}

} // namespace moxil
