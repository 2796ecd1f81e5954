#pragma once

// The local cache: one SQLite file ("moxil_v1.db", schema version 5) of what the backend told us, so that
// screens show chats, messages, the balance, favourite points and map areas at once and redraw when they
// change.
//
// Threads: the connection lives on one worker thread (CacheWorker). Every operation is a coroutine that
// runs its statements there and resumes on the calling (UI) thread; pushes are signals emitted on that
// thread from its event loop after the write (queued: never inside the writing call). A write and the
// re-read it pushes run as one job, so a push shows the table as that write left it.
//
// Streams: `chatsStream`, `balanceStream` and `favoritesStream` are signals of this object;
// `messagesStream(chatId)` and `chatInfoStream(chatId)` hand out one channel object per chat, made on first
// request and kept for the cache's life. Nothing is replayed: read the current state first, then connect
// (with a context object, so the connection ends with its owner).
//
// Sessions: `clearAll` (sign-out) bumps the session generation. A writer that may outlive a sign-out (a
// socket handler awaiting the network) takes `sessionGeneration()` when it starts and passes it to its
// writes; a write whose generation is no longer current is dropped without a push. A write without a
// generation belongs to the session current when it was called.
//
// The application uses the one instance(); tests make their own over a temporary databases folder.

#include "data/local/cache_channels.h"
#include "data/local/message_search_hit.h"
#include "domain/entities/chat.h"
#include "domain/entities/message.h"
#include "domain/entities/point.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <optional>
#include <type_traits>

namespace moxil {

class CacheWorker;
class SqlConnection;
class SqlStatement;
struct SqlRow;

class LocalDatabase : public QObject {
    Q_OBJECT
public:
    static constexpr int version = 5;
    static QString fileName() { return QStringLiteral("moxil_v1.db"); }

    // A session generation taken with sessionGeneration(); absent means "the current session".
    using Session = std::optional<std::uint64_t>;

    explicit LocalDatabase(QObject *parent = nullptr);
    ~LocalDatabase() override;

    // The one cache of the process, created on first access; it opens nothing until init().
    static LocalDatabase &instance();

    // Opens databasesDirectory()/moxil_v1.db, creating it at version 5 or upgrading it, in one exclusive
    // transaction. Throws DatabaseError (file not SQLite, unreadable, folder missing, a failed step).
    QCoro::Task<void> init();
    bool isOpen() const { return m_open; }
    // The file init() opened; empty before.
    QString path() const { return m_path; }

    std::uint64_t sessionGeneration() const { return m_generation.load(); }

    // ---- Streams
    MessagesChannel *messagesStream(const QString &chatId);
    ChatInfoChannel *chatInfoStream(const QString &chatId);

    // ---- Messages
    // The newest 50 messages of the chat, newest first.
    QCoro::Task<QList<Message>> getMessages(QString chatId);
    QCoro::Task<void> insertMessage(Message message, Session session = {});
    // A received message and its chat's preview in one transaction. The unread count grows by `unreadDelta`
    // only when the message was not stored before, so storing it again (a retry) counts nothing twice.
    QCoro::Task<void> storeIncomingMessage(Message message, QString preview, std::int64_t unreadDelta,
                                           Session session = {});
    QCoro::Task<bool> containsMessage(QString id);
    // One transaction; then one push per distinct chat, in order of first appearance. Empty: nothing.
    QCoro::Task<void> insertMessages(QList<Message> messages, Session session = {});
    // Stores `message` in place of the row `oldId` (a pending message's local id) in one transaction.
    QCoro::Task<void> replaceMessage(QString oldId, Message message, Session session = {});
    QCoro::Task<void> deleteMessage(QString id, Session session = {});
    // The reactions of a stored message; a message that is not stored stays so.
    QCoro::Task<void> updateMessageReactions(QString id, QList<MessageReaction> reactions, Session session = {});
    QCoro::Task<void> deleteMessagesByChatId(QString chatId, Session session = {});
    // Expired messages, unpinned ones without expiry older than 48 hours, and empty ones; no push.
    QCoro::Task<void> cleanupExpiredMessages(Session session = {});

    // ---- Chats
    // Every cached chat with its draft, newest activity first (draft time, last message time, update time); a
    // chat whose newest message is later than its own update time carries that time (Chat::lastMessageAt).
    QCoro::Task<QList<Chat>> getChats();
    // Never carries a draft.
    QCoro::Task<std::optional<Chat>> getChatById(std::int64_t id);
    // A chat already cached keeps its unread count and its last message with that message's time, unless the
    // chat given is newer than that message: the backend is never told what was read, and a message that
    // arrived live does not change the chat the backend sends.
    QCoro::Task<void> upsertChat(Chat chat, Session session = {});
    QCoro::Task<void> upsertChats(QList<Chat> chats, Session session = {});
    // Only the chat row: its messages and draft stay.
    QCoro::Task<void> deleteChat(std::int64_t id, Session session = {});
    QCoro::Task<void> updateChatLastMessage(QString chatId, QString lastMessage, DateTime messageTime,
                                            std::int64_t unreadDelta = 1, Session session = {});
    QCoro::Task<void> clearUnreadCount(QString chatId, Session session = {});

    // ---- Drafts
    QCoro::Task<std::optional<QString>> getDraft(QString chatId);
    QCoro::Task<void> saveDraft(QString chatId, QString text, Session session = {});
    QCoro::Task<void> deleteDraft(QString chatId, Session session = {});

    // ---- Wallet
    QCoro::Task<void> updateBalance(std::int64_t balance, Session session = {});
    // 0 when nothing is stored.
    QCoro::Task<std::int64_t> getBalance();

    // ---- Points
    QCoro::Task<void> upsertPoint(Point point, Session session = {});
    QCoro::Task<void> upsertPoints(QList<Point> points, Session session = {});
    QCoro::Task<void> deletePointById(std::int64_t id, Session session = {});
    QCoro::Task<void> updatePointFavorite(std::int64_t id, bool isFavorited, std::int64_t favoritesCount,
                                          Session session = {});
    // Newest first.
    QCoro::Task<QList<Point>> getFavoritePoints();

    // ---- Map areas
    // The four corners with two decimals each (halves away from zero), joined by "_".
    static QString mapBoundsKey(double swLat, double swLng, double neLat, double neLng);
    // An area fetched longer ago than this is neither shown nor kept.
    static constexpr std::int64_t mapCacheMaxAgeMs = 7LL * 24 * 60 * 60 * 1000;
    // Every write keeps at most this many areas, the most recently fetched.
    static constexpr int mapCacheMaxEntries = 200;
    // {"chats": [...], "points": [...], "fetched_at": epoch ms} or nothing, also for an entry older than
    // mapCacheMaxAgeMs. Throws on undecodable JSON.
    QCoro::Task<std::optional<nlohmann::json>> getMapCache(QString boundsKey);
    // Replaces the area's entry, then removes the areas older than mapCacheMaxAgeMs and all but the
    // mapCacheMaxEntries newest.
    QCoro::Task<void> setMapCache(QString boundsKey, QList<Chat> chats, QList<Point> points, Session session = {});

    // ---- Sync cursor
    // The value stored under "last_sync_at".
    QCoro::Task<std::optional<QString>> getSyncMeta();
    QCoro::Task<void> setSyncMeta(QString key, QString value, Session session = {});

    // ---- Sign-out
    // Empties every table in one transaction and starts a new session; then pushes an empty chat list,
    // balance 0 and an empty favourites list. The per-chat channels receive nothing.
    QCoro::Task<void> clearAll();

    // ---- Search
    // Runs one read-only statement (the universal search over "messages" and "chats"); anything that
    // would write is refused with DatabaseError. Rows map column names to values.
    QCoro::Task<QList<QVariantMap>> readOnlyQuery(QString sql, QVariantList arguments = {});
    // Cached messages whose text contains `text` (ASCII letters in any case; "%", "_" and "\" match
    // themselves), newest first, at most messageSearchLimit. Throws DatabaseError when the cache is not open
    // or the query fails.
    static constexpr int messageSearchLimit = 50;
    QCoro::Task<QList<MessageSearchHit>> searchMessages(QString text);
    // The LIKE pattern of searchMessages: the text with its wildcards escaped by "\", between two "%".
    static QString containsPattern(const QString &text);

signals:
    void chatsStream(const QList<moxil::Chat> &chats);
    void balanceStream(std::int64_t balance);
    void favoritesStream(const QList<moxil::Point> &points);

private:
    struct Pushes;

    void ensureOpen() const;
    std::uint64_t sessionFor(const Session &session) const { return session.value_or(m_generation.load()); }
    bool sessionIsCurrent(std::uint64_t generation) const { return generation == m_generation.load(); }
    // Queues the pushes of a finished write; emitPushes sends them from the event loop.
    void deliver(const Pushes &pushes);
    void emitPushes(const Pushes &pushes);
    // Runs `job(connection, pushes)` on the worker unless its session has ended, then pushes.
    template<typename Job>
    QCoro::Task<void> write(Session session, Job job);
    template<typename Job>
    auto read(Job job) -> QCoro::Task<std::invoke_result_t<Job &, SqlConnection &>>;

    // Schema steps; each runs inside the opening transaction.
    static void _onCreate(SqlConnection &db, int version);
    static void _onUpgrade(SqlConnection &db, int oldVersion, int newVersion);
    static void _createPointsTable(SqlConnection &db);
    static void _createMapGeoCacheTable(SqlConnection &db);
    static void _createDraftsTable(SqlConnection &db);
    static void openSchema(SqlConnection &db);

    // Row forms.
    static SqlRow _msgToRow(const Message &message);
    static Message _msgFromRow(const SqlStatement &row);
    static SqlRow _chatToRow(const Chat &chat);
    static Chat _chatFromRow(const SqlStatement &row);
    static SqlRow _pointToRow(const Point &point);
    static Point _pointFromRow(const SqlStatement &row);

    // Reads on the worker, shared by the get operations and the pushes.
    static QList<Message> readMessages(SqlConnection &db, const QString &chatId);
    static QList<Chat> readChats(SqlConnection &db);
    static QList<Point> readFavorites(SqlConnection &db);

    CacheWorker *m_worker;
    bool m_open = false;
    bool m_opening = false;
    QString m_path;
    std::atomic<std::uint64_t> m_generation{1};
    QHash<QString, MessagesChannel *> m_messageChannels;
    QHash<QString, ChatInfoChannel *> m_chatInfoChannels;
};

} // namespace moxil
