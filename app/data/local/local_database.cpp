/*
 * Opens the cache file on the worker thread, hands out the per-chat channels, and turns each
 * finished write's `Pushes` into signals. Every push is queued to the event loop and dropped when
 * its session generation is no longer current, both when queued and again when emitted. The static
 * reads here run inside worker jobs, so a write and the re-read it pushes see the same table
 * state. `clearAll` bumps the generation before emptying the tables, so the empty pushes it sends
 * belong to the new session.
 */
#include "data/local/local_database_p.h"

#include "core/db/database_paths.h"
#include "core/utils/errors.h"
#include "data/local/database_error.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMetaObject>

#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace moxil {

namespace {

// The cache holds messages and balances: readable by the user alone. A new file is created 0600; an
// existing one loses any group and other bits. SQLite gives its journal files the main file's mode.
void restrictFile(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    // With O_EXCL this succeeds only when the file did not exist, creating it 0600; the descriptor
    // is closed at once and SQLite opens the file later.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    // The file already existed: the main file and each journal file that exists loses its group
    // and other bits; a missing one fails stat and is skipped.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QByteArray file = name + suffix;
        struct stat info {};
        // For example, mode 0644 has bits in 077, so it becomes 0644 & 0700 = 0600.
        if (::stat(file.constData(), &info) == 0 && (info.st_mode & 077))
            ::chmod(file.constData(), info.st_mode & 0700);
    }
#else
    // Without POSIX calls, a missing file is created empty, then limited to owner read and write.
    if (!QFile::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.close();
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
#endif
}

} // namespace

// The worker is a child, so it is destroyed with the database; its destructor closes the
// connection on its own thread.
LocalDatabase::LocalDatabase(QObject *parent) : QObject(parent), m_worker(new CacheWorker(this)) {}

LocalDatabase::~LocalDatabase() = default;

LocalDatabase &LocalDatabase::instance()
{
    static LocalDatabase database;
    return database;
}

void LocalDatabase::ensureOpen() const
{
    if (!m_open)
        throw StateError(QStringLiteral("The local cache is not open: init() has not completed"));
}

// A second call after success returns at once, and a call while opening throws; `m_opening` is
// reset on failure so a later init() can retry.
QCoro::Task<void> LocalDatabase::init()
{
    if (m_open)
        co_return;
    if (m_opening)
        throw StateError(QStringLiteral("The local cache is already being opened"));
    m_opening = true;
    const QString folder = databasesDirectory();
    const QString path = QDir(folder).filePath(fileName());
    try {
        if (!QDir(folder).exists())
            throw DatabaseError(QStringLiteral("Cannot create the databases folder %1").arg(folder), SQLITE_CANTOPEN);
        // Runs on the worker; the connection reaches the slot only after every step succeeded,
        // otherwise `db` is destroyed with it.
        auto open = [path](std::unique_ptr<SqlConnection> &slot) {
            restrictFile(path);
            std::unique_ptr<SqlConnection> db = SqlConnection::open(path);
            try {
                // Reading the version is the first access to the file: a file that is not SQLite fails here.
                db->userVersion();
            } catch (const DatabaseError &e) {
                throw DatabaseError(QStringLiteral("Cannot read the local cache %1: %2").arg(path, e.message()),
                                    e.resultCode());
            }
            db->exec("PRAGMA journal_mode = WAL");
            db->exec("PRAGMA synchronous = NORMAL");
            // A locked database is waited on for up to 5000 ms before a statement fails.
            db->exec("PRAGMA busy_timeout = 5000");
            openSchema(*db);
            slot = std::move(db);
        };
        // An exception thrown in the job is rethrown here on the calling thread.
        co_await m_worker->run(std::move(open));
    } catch (...) {
        m_opening = false;
        throw;
    }
    m_opening = false;
    // Path and open state are set only after the worker job succeeded, so ensureOpen() keeps
    // throwing after a failed init().
    m_path = path;
    m_open = true;
}

MessagesChannel *LocalDatabase::messagesStream(const QString &chatId)
{
    // operator[] inserts a null pointer for a new chat, which is then filled; the channel is
    // parented to this object and lives as long as it.
    MessagesChannel *&channel = m_messageChannels[chatId];
    if (!channel)
        channel = new MessagesChannel(chatId, this);
    return channel;
}

ChatInfoChannel *LocalDatabase::chatInfoStream(const QString &chatId)
{
    ChatInfoChannel *&channel = m_chatInfoChannels[chatId];
    if (!channel)
        channel = new ChatInfoChannel(chatId, this);
    return channel;
}

void LocalDatabase::deliver(const Pushes &pushes)
{
    if (pushes.dropped || !sessionIsCurrent(pushes.generation))
        return;
    // Listeners hear of a write from the event loop, never inside the writer's own call: a listener that
    // writes again or ends its owner must not run in the middle of the writer's resumption.
    QMetaObject::invokeMethod(this, [this, pushes] { emitPushes(pushes); }, Qt::QueuedConnection);
}

void LocalDatabase::emitPushes(const Pushes &pushes)
{
    // A write that finished just before a sign-out must not show the old session's data afterwards.
    if (!sessionIsCurrent(pushes.generation))
        return;
    for (const auto &[chatId, messages] : pushes.messages) {
        // value() never creates a channel: a chat whose stream nobody asked for gets no push.
        if (MessagesChannel *channel = m_messageChannels.value(chatId))
            emit channel->pushed(messages);
    }
    if (pushes.chats)
        emit chatsStream(*pushes.chats);
    if (pushes.chatInfo) {
        if (ChatInfoChannel *channel = m_chatInfoChannels.value(pushes.chatInfo->first))
            emit channel->pushed(pushes.chatInfo->second);
    }
    if (pushes.balance)
        emit balanceStream(*pushes.balance);
    if (pushes.favorites)
        emit favoritesStream(*pushes.favorites);
}


// ---- Reads shared by operations and pushes

QList<Message> LocalDatabase::readMessages(SqlConnection &db, const QString &chatId)
{
    const QByteArray id = utf8(chatId);
    auto stmt = db.prepare("SELECT * FROM messages WHERE chat_id = ? ORDER BY sent_at DESC LIMIT 50 OFFSET 0");
    stmt->bind(1, id);
    QList<Message> messages;
    while (stmt->step())
        messages.append(_msgFromRow(*stmt));
    return messages;
}

QList<Chat> LocalDatabase::readChats(SqlConnection &db)
{
    // The LEFT JOIN keeps chats without a draft, and the id is cast to match the text key of
    // drafts. The scalar MAX sorts by the latest of the three times, e.g. draft 300, last message
    // 200, update 100 sorts by 300.
    auto stmt = db.prepare("SELECT c.*, d.text AS draft_text, d.updated_at AS draft_updated_at "
                           "FROM chats c "
                           "LEFT JOIN drafts d ON d.chat_id = CAST(c.id AS TEXT) "
                           "ORDER BY MAX(COALESCE(d.updated_at, 0), COALESCE(c.last_message_at, 0), c.updated_at) DESC");
    QList<Chat> chats;
    while (stmt->step())
        chats.append(_chatFromRow(*stmt));
    return chats;
}

QList<Point> LocalDatabase::readFavorites(SqlConnection &db)
{
    auto stmt = db.prepare("SELECT * FROM points WHERE is_favorited = 1 ORDER BY created_at DESC");
    QList<Point> points;
    while (stmt->step())
        points.append(_pointFromRow(*stmt));
    return points;
}

// ---- Sync cursor

QCoro::Task<std::optional<QString>> LocalDatabase::getSyncMeta()
{
    auto job = [](SqlConnection &db) -> std::optional<QString> {
        auto stmt = db.prepare("SELECT value FROM sync_meta WHERE key = ? LIMIT 1");
        static const QByteArray cursorKey("last_sync_at");
        stmt->bind(1, cursorKey);
        // No row, or a NULL value, reads as no cursor.
        if (!stmt->step() || stmt->isNull(0))
            return std::nullopt;
        return stmt->text(0);
    };
    co_return co_await read(std::move(job));
}

QCoro::Task<void> LocalDatabase::setSyncMeta(QString key, QString value, Session session)
{
    // The pushes are left untouched, so storing the cursor pushes nothing.
    auto job = [key, value](SqlConnection &db, Pushes &) {
        SqlRow row;
        row.add("key", utf8(key));
        row.add("value", utf8(value));
        insertRow(db, "sync_meta", row);
    };
    co_await write(session, std::move(job));
}

// ---- Sign-out

QCoro::Task<void> LocalDatabase::clearAll()
{
    // Throws before the generation changes, so a call on a closed cache leaves the session as it
    // was.
    ensureOpen();
    // From here on, writes of the ending session are dropped, also those still queued.
    const std::uint64_t generation = ++m_generation;
    auto empty = [](auto &db) {
        SqlTransaction transaction(*db);
        // All seven tables are emptied in one transaction; a failing statement stops before
        // commit().
        for (const char *sql : {"DELETE FROM chats", "DELETE FROM messages", "DELETE FROM points",
                                "DELETE FROM wallet", "DELETE FROM sync_meta", "DELETE FROM map_geo_cache",
                                "DELETE FROM drafts"})
            db->exec(sql);
        transaction.commit();
    };
    co_await m_worker->run(std::move(empty));
    Pushes pushes;
    pushes.generation = generation;
    // Empty chat and favourite lists and balance 0; messages and chatInfo stay empty, so per-chat
    // channels hear nothing.
    pushes.chats.emplace();
    pushes.balance = 0;
    pushes.favorites.emplace();
    deliver(pushes);
}

} // namespace moxil
