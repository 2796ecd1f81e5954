#include "data/local/local_database.h"
#include "core/utils/log_categories.h"

#include "core/db/database_paths.h"
#include "core/utils/errors.h"
#include "data/local/cache_worker.h"
#include "data/local/database_error.h"
#include "data/local/sql_connection.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QSet>

#include <sqlite3.h>

#include <charconv>
#include <cmath>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace moxil {

// What a write job hands back to the UI thread to push, in this order.
struct LocalDatabase::Pushes {
    std::uint64_t generation = 0;
    bool dropped = false;
    std::vector<std::pair<QString, QList<Message>>> messages;
    std::optional<QList<Chat>> chats;
    std::optional<std::pair<QString, Chat>> chatInfo;
    std::optional<std::int64_t> balance;
    std::optional<QList<Point>> favorites;
};

namespace {

std::int64_t nowMillis()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The cache holds messages and balances: readable by the user alone. A new file is created 0600; an
// existing one loses any group and other bits. SQLite gives its journal files the main file's mode.
void restrictFile(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QByteArray file = name + suffix;
        struct stat info {};
        if (::stat(file.constData(), &info) == 0 && (info.st_mode & 077))
            ::chmod(file.constData(), info.st_mode & 0700);
    }
#else
    if (!QFile::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.close();
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
#endif
}

// Two decimals of the exact value of `value`, a half going away from zero; the sign stays on a value
// below zero also when it shows as zero.
QString fixedTwo(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    const bool negative = value < 0;
    // Every double has a finite decimal expansion of at most 1074 fraction digits: print it whole.
    static thread_local char buffer[1500];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed, 1080);
    std::string digits(buffer, ec == std::errc() ? end : buffer);
    const size_t dot = digits.find('.');
    std::string kept = digits.substr(0, dot) + digits.substr(dot + 1, 2);
    if (digits[dot + 3] >= '5') { // at least half a unit of the last kept digit
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[size_t(i)] == '9')
            kept[size_t(i--)] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[size_t(i)];
    }
    std::string result = (negative ? "-" : "") + kept.substr(0, kept.size() - 2) + '.' + kept.substr(kept.size() - 2);
    return QString::fromLatin1(result.data(), qsizetype(result.size()));
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

void insertRow(SqlConnection &db, const char *table, const SqlRow &row)
{
    auto stmt = db.prepare(replacingInsertSql(table, row));
    stmt->bindRow(row);
    stmt->run();
}

// Writes rows of one form in a single transaction; nothing of a failed batch stays.
template<typename Value, typename ToRow>
void insertBatch(SqlConnection &db, const char *table, const QList<Value> &values, ToRow toRow)
{
    SqlTransaction transaction(db);
    if (!values.isEmpty()) {
        const SqlRow first = toRow(values.first());
        auto stmt = db.prepare(replacingInsertSql(table, first));
        stmt->bindRow(first);
        stmt->run();
        for (qsizetype i = 1; i < values.size(); ++i) {
            const SqlRow row = toRow(values[i]);
            stmt->bindRow(row);
            stmt->run();
        }
    }
    transaction.commit();
}

// A chat the backend sends again replaces the cached one, except for what only this device knows: the unread
// count (the backend is never told what was read) unless the backend's chat is newer than the newest message
// the cache saw, and the last message with its time when the cache saw a newer one (a message that arrived
// live while the backend's chat kept its own update time).
std::string chatUpsertSql(const SqlRow &row)
{
    std::string columns;
    std::string values;
    std::string updates;
    for (const auto &[name, value] : row.columns) {
        const std::string column = name;
        columns += (columns.empty() ? "" : ", ") + column;
        values += values.empty() ? "?" : ", ?";
        if (column == "id" || column == "unread_count" || column == "last_message" || column == "last_message_at")
            continue;
        updates += (updates.empty() ? "" : ", ") + column + " = excluded." + column;
    }
    return "INSERT INTO chats (" + columns + ") VALUES (" + values + ") ON CONFLICT(id) DO UPDATE SET " + updates
        + ", unread_count = CASE WHEN excluded.last_message_at > COALESCE(chats.last_message_at, 0)"
          " THEN excluded.unread_count ELSE chats.unread_count END"
          ", last_message = CASE WHEN COALESCE(chats.last_message_at, 0) > excluded.last_message_at"
          " THEN chats.last_message ELSE excluded.last_message END"
          ", last_message_at = MAX(COALESCE(chats.last_message_at, 0), excluded.last_message_at)";
}

void upsertChatRows(SqlConnection &db, const QList<Chat> &chats, SqlRow (*toRow)(const Chat &))
{
    SqlTransaction transaction(db);
    if (!chats.isEmpty()) {
        const SqlRow first = toRow(chats.first());
        auto stmt = db.prepare(chatUpsertSql(first));
        for (const Chat &chat : chats) {
            const SqlRow row = toRow(chat); // bound values must live until the statement ran
            stmt->bindRow(row);
            stmt->run();
        }
    }
    transaction.commit();
}

QVariant columnValue(const SqlStatement &row, int i)
{
    switch (row.type(i)) {
    case SQLITE_INTEGER: return QVariant::fromValue(qint64(row.int64(i)));
    case SQLITE_FLOAT: return row.real(i);
    case SQLITE_TEXT: return row.text(i);
    case SQLITE_BLOB: {
        const std::string_view bytes = row.utf8(i);
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    }
    default: return QVariant();
    }
}

} // namespace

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
            db->exec("PRAGMA busy_timeout = 5000");
            openSchema(*db);
            slot = std::move(db);
        };
        co_await m_worker->run(std::move(open));
    } catch (...) {
        m_opening = false;
        throw;
    }
    m_opening = false;
    m_path = path;
    m_open = true;
}

MessagesChannel *LocalDatabase::messagesStream(const QString &chatId)
{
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

template<typename Job>
QCoro::Task<void> LocalDatabase::write(Session session, Job job)
{
    ensureOpen();
    const std::uint64_t generation = sessionFor(session);
    // Closures go to coroutines as named values: GCC 12 destroys a closure temporary inside co_await twice.
    auto guarded = [this, generation, job = std::move(job)](auto &db) mutable {
        Pushes p;
        p.generation = generation;
        if (!sessionIsCurrent(generation)) {
            p.dropped = true;
            return p;
        }
        job(*db, p);
        return p;
    };
    const Pushes pushes = co_await m_worker->run(std::move(guarded));
    if (pushes.dropped)
        qCDebug(cacheLog) << "LocalDatabase: dropped a write of an ended session";
    deliver(pushes);
}

template<typename Job>
auto LocalDatabase::read(Job job) -> QCoro::Task<std::invoke_result_t<Job &, SqlConnection &>>
{
    ensureOpen();
    auto onConnection = [job = std::move(job)](auto &db) mutable { return job(*db); };
    co_return co_await m_worker->run(std::move(onConnection));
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

// ---- Messages

QCoro::Task<QList<Message>> LocalDatabase::getMessages(QString chatId)
{
    auto job = [chatId](SqlConnection &db) { return readMessages(db, chatId); };
    co_return co_await read(std::move(job));
}

QCoro::Task<void> LocalDatabase::insertMessage(Message message, Session session)
{
    const bool followed = m_messageChannels.contains(message.chatId);
    auto job = [message, followed](SqlConnection &db, Pushes &p) {
        insertRow(db, "messages", _msgToRow(message));
        if (followed)
            p.messages.emplace_back(message.chatId, readMessages(db, message.chatId));
    };
    co_await write(session, std::move(job));
}

QCoro::Task<void> LocalDatabase::insertMessages(QList<Message> messages, Session session)
{
    if (messages.isEmpty()) {
        ensureOpen();
        co_return;
    }
    // The chats to push, in order of first appearance, among those somebody follows.
    QList<QString> followed;
    QSet<QString> seen;
    for (const Message &m : std::as_const(messages)) {
        if (!seen.contains(m.chatId)) {
            seen.insert(m.chatId);
            if (m_messageChannels.contains(m.chatId))
                followed.append(m.chatId);
        }
    }
    auto job = [messages = std::move(messages), followed](SqlConnection &db, Pushes &p) {
        insertBatch(db, "messages", messages, &LocalDatabase::_msgToRow);
        for (const QString &chatId : followed)
            p.messages.emplace_back(chatId, readMessages(db, chatId));
    };
    co_await write(session, std::move(job));
}

QCoro::Task<void> LocalDatabase::replaceMessage(QString oldId, Message message, Session session)
{
    const bool followed = m_messageChannels.contains(message.chatId);
    auto job = [oldId, message, followed](SqlConnection &db, Pushes &p) {
        SqlTransaction transaction(db);
        if (oldId != message.id) {
            const QByteArray id = utf8(oldId);
            auto del = db.prepare("DELETE FROM messages WHERE id = ?");
            del->bind(1, id);
            del->run();
        }
        insertRow(db, "messages", _msgToRow(message));
        transaction.commit();
        if (followed)
            p.messages.emplace_back(message.chatId, readMessages(db, message.chatId));
    };
    co_await write(session, std::move(job));
}

QCoro::Task<void> LocalDatabase::deleteMessage(QString id, Session session)
{
    QSet<QString> followed;
    for (auto it = m_messageChannels.cbegin(); it != m_messageChannels.cend(); ++it)
        followed.insert(it.key());
    auto job = [id, followed](SqlConnection &db, Pushes &p) {
        const QByteArray key = utf8(id);
        std::optional<QString> chatId;
        {
            auto find = db.prepare("SELECT chat_id FROM messages WHERE id = ? LIMIT 1");
            find->bind(1, key);
            if (find->step())
                chatId = find->text(0);
        }
        auto del = db.prepare("DELETE FROM messages WHERE id = ?");
        del->bind(1, key);
        del->run();
        if (chatId && followed.contains(*chatId))
            p.messages.emplace_back(*chatId, readMessages(db, *chatId));
    };
    co_await write(session, std::move(job));
}

QCoro::Task<void> LocalDatabase::updateMessageReactions(QString id, QList<MessageReaction> reactions, Session session)
{
    QSet<QString> followed;
    for (auto it = m_messageChannels.cbegin(); it != m_messageChannels.cend(); ++it)
        followed.insert(it.key());
    auto job = [id, reactions, followed](SqlConnection &db, Pushes &p) {
        SqlTransaction transaction(db);
        const QByteArray key = utf8(id);
        std::optional<Message> stored;
        {
            auto find = db.prepare("SELECT * FROM messages WHERE id = ? LIMIT 1");
            find->bind(1, key);
            if (find->step())
                stored = _msgFromRow(*find);
        }
        if (!stored)
            return;
        stored->reactions = reactions;
        insertRow(db, "messages", _msgToRow(*stored));
        transaction.commit();
        if (followed.contains(stored->chatId))
            p.messages.emplace_back(stored->chatId, readMessages(db, stored->chatId));
    };
    co_await write(session, std::move(job));
}

QCoro::Task<void> LocalDatabase::deleteMessagesByChatId(QString chatId, Session session)
{
    const bool followed = m_messageChannels.contains(chatId);
    auto job = [chatId, followed](SqlConnection &db, Pushes &p) {
        const QByteArray key = utf8(chatId);
        auto del = db.prepare("DELETE FROM messages WHERE chat_id = ?");
        del->bind(1, key);
        del->run();
        if (followed)
            p.messages.emplace_back(chatId, readMessages(db, chatId));
    };
    co_await write(session, std::move(job));
}

QCoro::Task<void> LocalDatabase::cleanupExpiredMessages(Session session)
{
    auto job = [](SqlConnection &db, Pushes &) {
        const std::int64_t now = nowMillis();
        auto del = db.prepare("DELETE FROM messages WHERE "
                              "(expires_at IS NOT NULL AND expires_at < ?) OR "
                              "(expires_at IS NULL AND is_pinned = 0 AND sent_at < ?) OR "
                              "(content IS NULL OR content = '')");
        del->bind(1, now);
        del->bind(2, now - 172800000);
        del->run();
    };
    co_await write(session, std::move(job));
}

// ---- Chats

QCoro::Task<QList<Chat>> LocalDatabase::getChats()
{
    auto job = [](SqlConnection &db) { return readChats(db); };
    co_return co_await read(std::move(job));
}

QCoro::Task<std::optional<Chat>> LocalDatabase::getChatById(std::int64_t id)
{
    auto job = [id](SqlConnection &db) -> std::optional<Chat> {
        auto stmt = db.prepare("SELECT * FROM chats WHERE id = ? LIMIT 1");
        stmt->bind(1, id);
        if (!stmt->step())
            return std::nullopt;
        return _chatFromRow(*stmt);
    };
    co_return co_await read(std::move(job));
}

QCoro::Task<void> LocalDatabase::upsertChat(Chat chat, Session session)
{
    auto job = [chat](SqlConnection &db, Pushes &p) {
        upsertChatRows(db, { chat }, &LocalDatabase::_chatToRow);
        p.chats = readChats(db);
        p.chatInfo.emplace(QString::number(chat.id), chat);
    };
    co_await write(session, std::move(job));
}

QCoro::Task<void> LocalDatabase::upsertChats(QList<Chat> chats, Session session)
{
    auto job = [chats = std::move(chats)](SqlConnection &db, Pushes &p) {
        upsertChatRows(db, chats, &LocalDatabase::_chatToRow);
        p.chats = readChats(db);
    };
    co_await write(session, std::move(job));
}

QCoro::Task<void> LocalDatabase::deleteChat(std::int64_t id, Session session)
{
    auto job = [id](SqlConnection &db, Pushes &p) {
        auto del = db.prepare("DELETE FROM chats WHERE id = ?");
        del->bind(1, id);
        del->run();
        p.chats = readChats(db);
    };
    co_await write(session, std::move(job));
}

QCoro::Task<void> LocalDatabase::updateChatLastMessage(QString chatId, QString lastMessage, DateTime messageTime,
                                                       std::int64_t unreadDelta, Session session)
{
    auto job = [=](SqlConnection &db, Pushes &p) {
        // The id is bound as text: decimal digits match the integer key, anything else matches nothing.
        const QByteArray id = utf8(chatId);
        const QByteArray preview = utf8(lastMessage);
        auto update = db.prepare("UPDATE chats SET last_message = ?, last_message_at = ?, "
                                 "unread_count = unread_count + ?, updated_at = ? WHERE id = ?");
        update->bind(1, preview);
        update->bind(2, messageTime.toMillis());
        update->bind(3, unreadDelta);
        update->bind(4, nowMillis());
        update->bind(5, id);
        update->run();
        p.chats = readChats(db);
    };
    co_await write(session, std::move(job));
}

QCoro::Task<void> LocalDatabase::storeIncomingMessage(Message message, QString preview, std::int64_t unreadDelta,
                                                      Session session)
{
    const bool followed = m_messageChannels.contains(message.chatId);
    auto job = [message, preview, unreadDelta, followed](SqlConnection &db, Pushes &p) {
        SqlTransaction transaction(db);
        const QByteArray messageId = utf8(message.id);
        bool known = false;
        {
            auto query = db.prepare("SELECT 1 FROM messages WHERE id = ?");
            query->bind(1, messageId);
            known = query->step();
        }
        insertRow(db, "messages", _msgToRow(message));
        const QByteArray chatId = utf8(message.chatId);
        const QByteArray text = utf8(preview);
        auto update = db.prepare("UPDATE chats SET last_message = ?, last_message_at = ?, "
                                 "unread_count = unread_count + ?, updated_at = ? WHERE id = ?");
        update->bind(1, text);
        update->bind(2, message.sentAt.toMillis());
        update->bind(3, known ? std::int64_t(0) : unreadDelta);
        update->bind(4, nowMillis());
        update->bind(5, chatId);
        update->run();
        transaction.commit();
        if (followed)
            p.messages.emplace_back(message.chatId, readMessages(db, message.chatId));
        p.chats = readChats(db);
    };
    co_await write(session, std::move(job));
}

QCoro::Task<bool> LocalDatabase::containsMessage(QString id)
{
    auto job = [id](SqlConnection &db) {
        const QByteArray key = utf8(id);
        auto query = db.prepare("SELECT 1 FROM messages WHERE id = ? LIMIT 1");
        query->bind(1, key);
        return query->step();
    };
    co_return co_await read(std::move(job));
}

QCoro::Task<void> LocalDatabase::clearUnreadCount(QString chatId, Session session)
{
    auto job = [chatId](SqlConnection &db, Pushes &p) {
        const QByteArray id = utf8(chatId);
        auto update = db.prepare("UPDATE chats SET unread_count = 0 WHERE id = ?");
        update->bind(1, id);
        update->run();
        p.chats = readChats(db);
    };
    co_await write(session, std::move(job));
}

// ---- Drafts

QCoro::Task<std::optional<QString>> LocalDatabase::getDraft(QString chatId)
{
    auto job = [chatId](SqlConnection &db) -> std::optional<QString> {
        const QByteArray id = utf8(chatId);
        auto stmt = db.prepare("SELECT text FROM drafts WHERE chat_id = ? LIMIT 1");
        stmt->bind(1, id);
        if (!stmt->step() || stmt->isNull(0))
            return std::nullopt;
        return stmt->text(0);
    };
    co_return co_await read(std::move(job));
}

QCoro::Task<void> LocalDatabase::saveDraft(QString chatId, QString text, Session session)
{
    auto job = [chatId, text](SqlConnection &db, Pushes &p) {
        SqlRow row;
        row.add("chat_id", utf8(chatId));
        row.add("text", utf8(text));
        row.add("updated_at", nowMillis());
        insertRow(db, "drafts", row);
        p.chats = readChats(db);
    };
    co_await write(session, std::move(job));
}

QCoro::Task<void> LocalDatabase::deleteDraft(QString chatId, Session session)
{
    auto job = [chatId](SqlConnection &db, Pushes &p) {
        const QByteArray id = utf8(chatId);
        auto del = db.prepare("DELETE FROM drafts WHERE chat_id = ?");
        del->bind(1, id);
        del->run();
        p.chats = readChats(db);
    };
    co_await write(session, std::move(job));
}

// ---- Wallet

QCoro::Task<void> LocalDatabase::updateBalance(std::int64_t balance, Session session)
{
    auto job = [balance](SqlConnection &db, Pushes &p) {
        SqlRow row;
        row.add("id", std::int64_t(1));
        row.add("balance", balance);
        row.add("updated_at", nowMillis());
        insertRow(db, "wallet", row);
        // The given value, not a re-read: two quick updates push in the order they were called.
        p.balance = balance;
    };
    co_await write(session, std::move(job));
}

QCoro::Task<std::int64_t> LocalDatabase::getBalance()
{
    auto job = [](SqlConnection &db) -> std::int64_t {
        auto stmt = db.prepare("SELECT balance FROM wallet WHERE id = ? LIMIT 1");
        stmt->bind(1, 1);
        if (!stmt->step() || stmt->isNull(0))
            return 0;
        if (stmt->type(0) != SQLITE_INTEGER)
            throw FormatError(QStringLiteral("The cached balance is not an integer"));
        return stmt->int64(0);
    };
    co_return co_await read(std::move(job));
}

// ---- Points

QCoro::Task<void> LocalDatabase::upsertPoint(Point point, Session session)
{
    auto job = [point](SqlConnection &db, Pushes &p) {
        insertRow(db, "points", _pointToRow(point));
        p.favorites = readFavorites(db);
    };
    co_await write(session, std::move(job));
}

QCoro::Task<void> LocalDatabase::upsertPoints(QList<Point> points, Session session)
{
    if (points.isEmpty()) {
        ensureOpen();
        co_return;
    }
    auto job = [points = std::move(points)](SqlConnection &db, Pushes &p) {
        insertBatch(db, "points", points, &LocalDatabase::_pointToRow);
        p.favorites = readFavorites(db);
    };
    co_await write(session, std::move(job));
}

QCoro::Task<void> LocalDatabase::deletePointById(std::int64_t id, Session session)
{
    auto job = [id](SqlConnection &db, Pushes &p) {
        auto del = db.prepare("DELETE FROM points WHERE id = ?");
        del->bind(1, id);
        del->run();
        p.favorites = readFavorites(db);
    };
    co_await write(session, std::move(job));
}

QCoro::Task<void> LocalDatabase::updatePointFavorite(std::int64_t id, bool isFavorited, std::int64_t favoritesCount,
                                                     Session session)
{
    auto job = [=](SqlConnection &db, Pushes &p) {
        // data_json keeps its old state: the columns override it on reading.
        auto update = db.prepare("UPDATE points SET is_favorited = ?, favorites_count = ? WHERE id = ?");
        update->bind(1, isFavorited ? 1 : 0);
        update->bind(2, favoritesCount);
        update->bind(3, id);
        update->run();
        p.favorites = readFavorites(db);
    };
    co_await write(session, std::move(job));
}

QCoro::Task<QList<Point>> LocalDatabase::getFavoritePoints()
{
    auto job = [](SqlConnection &db) { return readFavorites(db); };
    co_return co_await read(std::move(job));
}

// ---- Map areas

QString LocalDatabase::mapBoundsKey(double swLat, double swLng, double neLat, double neLng)
{
    return fixedTwo(swLat) + u'_' + fixedTwo(swLng) + u'_' + fixedTwo(neLat) + u'_' + fixedTwo(neLng);
}

QCoro::Task<std::optional<nlohmann::json>> LocalDatabase::getMapCache(QString boundsKey)
{
    auto job = [boundsKey](SqlConnection &db) -> std::optional<nlohmann::json> {
        const QByteArray key = utf8(boundsKey);
        auto stmt = db.prepare("SELECT * FROM map_geo_cache WHERE bounds_key = ? LIMIT 1");
        stmt->bind(1, key);
        if (!stmt->step())
            return std::nullopt;
        auto decode = [&](const char *column) {
            const int i = stmt->columnIndex(column);
            const std::string_view text = stmt->utf8(i);
            nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
            if (stmt->type(i) != SQLITE_TEXT || value.is_discarded())
                throw FormatError(QStringLiteral("The cached map area %1 holds undecodable %2")
                                      .arg(boundsKey, QLatin1String(column)));
            return value;
        };
        const int fetched = stmt->columnIndex("fetched_at");
        if (stmt->type(fetched) != SQLITE_INTEGER)
            throw FormatError(QStringLiteral("The cached map area %1 has no fetch time").arg(boundsKey));
        // Too old to show: the next write trims it.
        if (stmt->int64(fetched) < nowMillis() - mapCacheMaxAgeMs)
            return std::nullopt;
        return nlohmann::json{{"chats", decode("chats_json")},
                              {"points", decode("points_json")},
                              {"fetched_at", stmt->int64(fetched)}};
    };
    co_return co_await read(std::move(job));
}

QCoro::Task<void> LocalDatabase::setMapCache(QString boundsKey, QList<Chat> chats, QList<Point> points,
                                             Session session)
{
    auto job = [boundsKey, chats = std::move(chats), points = std::move(points)](SqlConnection &db, Pushes &) {
        nlohmann::json chatsJson = nlohmann::json::array();
        for (const Chat &chat : chats)
            chatsJson.push_back(nlohmann::json(chat.toJson()));
        nlohmann::json pointsJson = nlohmann::json::array();
        for (const Point &point : points)
            pointsJson.push_back(nlohmann::json(point.toJson()));
        const std::string chatsText = chatsJson.dump();
        const std::string pointsText = pointsJson.dump();
        SqlRow row;
        row.add("bounds_key", utf8(boundsKey));
        row.add("chats_json", QByteArray(chatsText.data(), qsizetype(chatsText.size())));
        row.add("points_json", QByteArray(pointsText.data(), qsizetype(pointsText.size())));
        const std::int64_t now = nowMillis();
        row.add("fetched_at", now);
        SqlTransaction transaction(db);
        insertRow(db, "map_geo_cache", row);
        // The table would otherwise grow with every area ever shown.
        auto stale = db.prepare("DELETE FROM map_geo_cache WHERE fetched_at < ?");
        stale->bind(1, now - mapCacheMaxAgeMs);
        stale->run();
        auto surplus = db.prepare("DELETE FROM map_geo_cache WHERE rowid NOT IN "
                                  "(SELECT rowid FROM map_geo_cache ORDER BY fetched_at DESC, rowid DESC LIMIT ?)");
        surplus->bind(1, mapCacheMaxEntries);
        surplus->run();
        transaction.commit();
    };
    co_await write(session, std::move(job));
}

// ---- Sync cursor

QCoro::Task<std::optional<QString>> LocalDatabase::getSyncMeta()
{
    auto job = [](SqlConnection &db) -> std::optional<QString> {
        auto stmt = db.prepare("SELECT value FROM sync_meta WHERE key = ? LIMIT 1");
        static const QByteArray cursorKey("last_sync_at");
        stmt->bind(1, cursorKey);
        if (!stmt->step() || stmt->isNull(0))
            return std::nullopt;
        return stmt->text(0);
    };
    co_return co_await read(std::move(job));
}

QCoro::Task<void> LocalDatabase::setSyncMeta(QString key, QString value, Session session)
{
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
    ensureOpen();
    // From here on, writes of the ending session are dropped, also those still queued.
    const std::uint64_t generation = ++m_generation;
    auto empty = [](auto &db) {
        SqlTransaction transaction(*db);
        for (const char *sql : {"DELETE FROM chats", "DELETE FROM messages", "DELETE FROM points",
                                "DELETE FROM wallet", "DELETE FROM sync_meta", "DELETE FROM map_geo_cache",
                                "DELETE FROM drafts"})
            db->exec(sql);
        transaction.commit();
    };
    co_await m_worker->run(std::move(empty));
    Pushes pushes;
    pushes.generation = generation;
    pushes.chats.emplace();
    pushes.balance = 0;
    pushes.favorites.emplace();
    deliver(pushes);
}

// ---- Search

QCoro::Task<QList<QVariantMap>> LocalDatabase::readOnlyQuery(QString sql, QVariantList arguments)
{
    auto job = [sql, arguments](SqlConnection &db) {
        const std::unique_ptr<SqlStatement> stmt = db.prepareOnce(sql);
        if (!sqlite3_stmt_readonly(stmt->handle()))
            throw DatabaseError(QStringLiteral("Only read-only statements may run here: %1").arg(sql), SQLITE_READONLY);
        // Text is bound without a copy, so its bytes live here until the statement is done.
        std::vector<QByteArray> texts;
        texts.reserve(size_t(arguments.size()));
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            const QVariant &arg = arguments[i];
            const int index = int(i + 1);
            switch (arg.typeId()) {
            case QMetaType::UnknownType:
            case QMetaType::Nullptr: stmt->bind(index, nullptr); break;
            case QMetaType::Bool: stmt->bind(index, arg.toBool() ? 1 : 0); break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short: stmt->bind(index, arg.toLongLong()); break;
            case QMetaType::Double:
            case QMetaType::Float: stmt->bind(index, arg.toDouble()); break;
            case QMetaType::QString:
                texts.push_back(arg.toString().toUtf8());
                stmt->bind(index, texts.back());
                break;
            default:
                throw DatabaseError(QStringLiteral("Unsupported query argument of type %1").arg(QLatin1String(arg.typeName())),
                                    SQLITE_MISMATCH);
            }
        }
        QList<QVariantMap> rows;
        while (stmt->step()) {
            QVariantMap row;
            for (int c = 0; c < stmt->columnCount(); ++c)
                row.insert(stmt->columnName(c), columnValue(*stmt, c));
            rows.append(row);
        }
        return rows;
    };
    co_return co_await read(std::move(job));
}

QString LocalDatabase::containsPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += QLatin1Char('%');
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    escaped += QLatin1Char('%');
    return escaped;
}

QCoro::Task<QList<MessageSearchHit>> LocalDatabase::searchMessages(QString text)
{
    const QByteArray pattern = utf8(containsPattern(text));
    auto job = [pattern](SqlConnection &db) {
        // The newest matches are picked first, so the chat of only those few is looked up; the chat is found
        // by its key and then held to the text form the message stores.
        auto stmt = db.prepare("SELECT m.id, m.chat_id, m.content, m.sent_at, c.name AS chat_name, "
                               "c.color AS chat_color, c.icon AS chat_icon, c.type AS chat_type "
                               "FROM (SELECT id, chat_id, content, sent_at FROM messages "
                               "WHERE content LIKE ? COLLATE NOCASE ESCAPE '\\' "
                               "ORDER BY sent_at DESC LIMIT 50) m "
                               "LEFT JOIN chats c ON c.id = CAST(m.chat_id AS INTEGER) AND CAST(c.id AS TEXT) = m.chat_id "
                               "ORDER BY m.sent_at DESC");
        stmt->bind(1, pattern);
        QList<MessageSearchHit> hits;
        const auto optionalText = [&stmt](int i) -> std::optional<QString> {
            return stmt->isNull(i) ? std::nullopt : std::optional<QString>(stmt->text(i));
        };
        while (stmt->step()) {
            MessageSearchHit hit;
            hit.messageId = stmt->text(0);
            hit.chatId = stmt->isNull(1) ? QString() : stmt->text(1);
            hit.content = stmt->isNull(2) ? QString() : stmt->text(2);
            if (stmt->type(3) == SQLITE_INTEGER)
                hit.sentAtMs = stmt->int64(3);
            hit.chatName = optionalText(4);
            hit.chatColor = optionalText(5);
            hit.chatIcon = optionalText(6);
            if (stmt->type(7) == SQLITE_INTEGER)
                hit.chatType = stmt->int64(7);
            hits.append(hit);
        }
        return hits;
    };
    co_return co_await read(std::move(job));
}

} // namespace moxil
