#pragma once

// The folder of map snapshot images: "map_cache" in the user's own cache location, created private (0700)
// because the pictures show where a user's chats hold territory. Snapshots are only a speed-up: lookups give
// none and the clean-up ends silently when the folder cannot be used.
//
// File names: "chat_<chat>_msg_<message>_<theme>.png" for the event preview of a system message and
// "chat_<chat>_info_<version>_<theme>.png" for a chat's territory preview, <theme> being "dark" or "light".
// The version is the chat's last update time, so a changed territory gets a picture of its own. Ids go in as
// they are only when they consist of [A-Za-z0-9-]; any other id becomes "_" and the first 32 hex digits of its
// SHA-256, so no id can reach outside the folder or collide with a plain one.
//
// Reads and writes run off the UI thread; a write replaces the file as a whole (no half-written picture is
// ever visible to a lookup).

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

namespace moxil {

class MapImageCache {
public:
    // The folder's path (not created).
    static QString directory();
    // The folder's path, created private when missing; none when it cannot be made.
    static std::optional<QString> cacheDirPath();

    static QString safeId(const QString &id);
    static QString fileName(const QString &chatId, const QString &messageId, bool isDark);
    static QString infoFileName(const QString &chatId, const QString &version, bool isDark);

    // The event preview's picture when it exists.
    static QCoro::Task<std::optional<QString>> getCachedFile(QString chatId, QString messageId, bool isDark);
    // Throws MoxilError when the file cannot be written; does nothing without a folder.
    static QCoro::Task<void> saveImage(QString chatId, QString messageId, bool isDark, QByteArray bytes);
    // The territory preview's picture for this version of the chat when it exists.
    static QCoro::Task<std::optional<QString>> getCachedInfoFile(QString chatId, QString version, bool isDark);
    static QCoro::Task<void> saveInfoImage(QString chatId, QString version, bool isDark, QByteArray bytes);

    // Deletes every file (not folder) in the folder last modified more than 48 hours before now, creating
    // the folder when it is missing. Runs off the UI thread; ends silently at the first failure.
    static QCoro::Task<void> cleanup();
    static void cleanupNow(const QDateTime &now);
};

} // namespace moxil
