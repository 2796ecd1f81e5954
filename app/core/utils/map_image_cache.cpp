/*
 * Stores map snapshot PNGs in a private cache folder and finds them again. Each public lookup or
 * save first builds a file name with fileName or infoFileName, whose ids pass through safeId. It
 * then hands the file work to QtConcurrent::run, so the caller's coroutine only awaits a future.
 * Every access calls cacheDirPath, which creates and tightens the folder, so no call needs to come
 * first. Writes go through QSaveFile and come back as an error text, which save turns into a
 * MoxilError; cleanupNow deletes old snapshots, and cleanup runs it off the calling thread.
 */
#include "core/utils/map_image_cache.h"

#include "core/utils/errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace moxil {

namespace {

// cleanupNow subtracts this from its `now` to get the cut-off time.
constexpr qint64 maxAgeSeconds = 172800; // 48 hours
constexpr QFileDevice::Permissions privateFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
// Any of these bits on the folder makes cacheDirPath reset it to owner-only.
constexpr QFileDevice::Permissions othersAccess = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

QString themePart(bool isDark)
{
    return isDark ? QStringLiteral("dark") : QStringLiteral("light");
}

std::optional<QString> existingFile(const QString &name)
{
    // Creating or tightening the folder happens here too, so even a lookup can make the folder.
    const std::optional<QString> folder = MapImageCache::cacheDirPath();
    if (!folder)
        return std::nullopt;
    const QString path = *folder + QLatin1Char('/') + name;
    const QFileInfo info(path);
    // A directory or a missing path with this name counts as not cached.
    if (!info.isFile())
        return std::nullopt;
    return path;
}

// Empty on success, else why the write failed.
QString writeFile(const QString &name, const QByteArray &bytes)
{
    const std::optional<QString> folder = MapImageCache::cacheDirPath();
    // Without a folder this reports success, so save does not throw and the snapshot is just not
    // kept.
    if (!folder)
        return {};
    QSaveFile file(*folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // A short write or a failed commit leaves the old file, or none, in place; QSaveFile only
    // replaces the target on commit.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return {};
}

// Runs the existence check on a pool thread; the result is the full path or nothing.
QCoro::Task<std::optional<QString>> lookUp(QString name)
{
    // The future is held in a variable: GCC 12 mishandles temporaries inside a co_await expression.
    QFuture<std::optional<QString>> work = QtConcurrent::run([name] { return existingFile(name); });
    const std::optional<QString> found = co_await work;
    co_return found;
}

// An empty failure text means success, and that includes the case with no folder.
QCoro::Task<void> save(QString name, QByteArray bytes)
{
    QFuture<QString> work = QtConcurrent::run([name, bytes] { return writeFile(name, bytes); });
    const QString failure = co_await work;
    if (!failure.isEmpty())
        throw MoxilError(QStringLiteral("Map snapshot not saved: %1").arg(failure));
}

} // namespace

QString MapImageCache::directory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/map_cache");
}

std::optional<QString> MapImageCache::cacheDirPath()
{
    if (QStandardPaths::writableLocation(QStandardPaths::CacheLocation).isEmpty())
        return std::nullopt; // no cache location on this system
    const QString path = directory();
    // mkpath also creates missing parent folders; failing to create gives nothing.
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
        return std::nullopt;
    // Also tightens a folder created earlier with the default mode.
    const QFileDevice::Permissions current = QFileInfo(path).permissions();
    // For example, a folder made with mode 0755 has group read set, so it is reset to 0700; a
    // folder already at 0700 is left alone.
    if (((current & othersAccess) || (current & privateFolder) != privateFolder)
        && !QFile::setPermissions(path, privateFolder))
        return std::nullopt;
    return path;
}

QString MapImageCache::safeId(const QString &id)
{
    static const QRegularExpression plain(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9-]{1,64}")));
    // For example, "abc-12" is used as it is, while "a/b" or a 65-character id falls through to
    // the hash.
    if (plain.match(id).hasMatch())
        return id;
    const QByteArray digest = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex();
    // Only 32 hex digits (128 bits) of the digest are kept; the leading "_" cannot occur in a
    // plain id.
    return QLatin1Char('_') + QString::fromLatin1(digest.left(32));
}

QString MapImageCache::fileName(const QString &chatId, const QString &messageId, bool isDark)
{
    // For example, chat "42", message "m1", dark gives "chat_42_msg_m1_dark.png".
    return QStringLiteral("chat_%1_msg_%2_%3.png").arg(safeId(chatId), safeId(messageId), themePart(isDark));
}

QString MapImageCache::infoFileName(const QString &chatId, const QString &version, bool isDark)
{
    return QStringLiteral("chat_%1_info_%2_%3.png").arg(safeId(chatId), safeId(version), themePart(isDark));
}

QCoro::Task<std::optional<QString>> MapImageCache::getCachedFile(QString chatId, QString messageId, bool isDark)
{
    co_return co_await lookUp(fileName(chatId, messageId, isDark));
}

QCoro::Task<void> MapImageCache::saveImage(QString chatId, QString messageId, bool isDark, QByteArray bytes)
{
    co_await save(fileName(chatId, messageId, isDark), std::move(bytes));
}

QCoro::Task<std::optional<QString>> MapImageCache::getCachedInfoFile(QString chatId, QString version, bool isDark)
{
    co_return co_await lookUp(infoFileName(chatId, version, isDark));
}

QCoro::Task<void> MapImageCache::saveInfoImage(QString chatId, QString version, bool isDark, QByteArray bytes)
{
    co_await save(infoFileName(chatId, version, isDark), std::move(bytes));
}

void MapImageCache::cleanupNow(const QDateTime &now)
{
    const std::optional<QString> path = cacheDirPath();
    if (!path)
        return;
    const QDateTime limit = now.addSecs(-maxAgeSeconds);
    // Hidden files are included; symbolic links are skipped, so they are never followed or
    // deleted.
    QDirIterator files(*path, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        const QDateTime modified = file.lastModified();
        // An unreadable time stops the whole pass rather than skipping that file.
        if (!modified.isValid())
            return;
        // For example, with now at 12:00 on a Wednesday, a file last changed before 12:00 on the
        // Monday is removed.
        if (modified < limit && !QFile::remove(file.absoluteFilePath()))
            return;
    }
}

QCoro::Task<void> MapImageCache::cleanup()
{
    // Any exception while the pass runs or is awaited is swallowed here.
    try {
        auto work = QtConcurrent::run([] { cleanupNow(QDateTime::currentDateTime()); });
        co_await work;
    } catch (...) {
        // Snapshots are a speed-up only: a failed clean-up changes nothing the user sees.
    }
}

} // namespace moxil
