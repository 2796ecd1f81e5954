/*
 * Keeps the local cache in step with the backend. initialize() connects the socket, subscribes to
 * its events and starts a catch-up synchronisation from a stored cursor; each socket event is then
 * routed by its type to a handler that writes into the cache. Work takes the session generation
 * current when it starts and passes it with every write. Handlers that co_await hold a QPointer to
 * the service and stop once it is destroyed during a suspension. The shared counters
 * m_syncsRunning and m_deletionEvents, together with m_deletedDuringSync, let a synchronisation
 * remove messages that a deletion event took away while its request was under way.
 */
#include "data/sync/sync_service.h"
#include "core/utils/log_categories.h"

#include "core/utils/background_task.h"
#include "core/utils/date_time.h"
#include "core/utils/errors.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/socket/socket_data_source.h"
#include "data/sync/dm_repository.h"
#include "data/sync/lenient_values.h"
#include "domain/entities/chat.h"
#include "domain/entities/point.h"

#include <QDebug>
#include <QHash>
#include <QPointer>

#include <functional>
#include <limits>
#include <utility>

namespace moxil {

using nlohmann::json;
using lenient::memberOf;
using lenient::memberOr;
using lenient::textOf;

namespace {

// The meta key under which _applySyncData stores the backend's "sync_at".
const QString cursorKey = QStringLiteral("last_sync_at");
// With no cursor, or one that does not parse, the first request reaches back 172800 s, that is
// 172800 × 1000000 microseconds before now.
constexpr std::int64_t firstSyncWindowSeconds = 172800; // 48 hours

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

QString nowUtcText()
{
    return DateTime::now().toUtc().toIsoString();
}

using Handler = std::function<QCoro::Task<void>(SyncService &, json, SyncService::Session)>;

// Built once, on first use. message_pinned reuses the update handler. The two point upserts share
// a handler, and the two favorite events differ only in the bool they pass.
const QHash<QString, Handler> &eventHandlers()
{
    static const QHash<QString, Handler> handlers = {
        {QStringLiteral("new_message"), [](SyncService &s, json d, SyncService::Session g) { return s._onNewMessage(std::move(d), g); }},
        {QStringLiteral("new_encrypted_message"), [](SyncService &s, json d, SyncService::Session g) { return s._onEncryptedMessage(std::move(d), g); }},
        {QStringLiteral("delete_message"), [](SyncService &s, json d, SyncService::Session g) { return s._onDeleteMessage(std::move(d), g); }},
        {QStringLiteral("update_message"), [](SyncService &s, json d, SyncService::Session g) { return s._onUpdateMessage(std::move(d), g); }},
        {QStringLiteral("message_pinned"), [](SyncService &s, json d, SyncService::Session g) { return s._onUpdateMessage(std::move(d), g); }},
        {QStringLiteral("message_reaction"), [](SyncService &s, json d, SyncService::Session g) { return s._onMessageReaction(std::move(d), g); }},
        {QStringLiteral("chat_created"), [](SyncService &s, json d, SyncService::Session g) { return s._onChatCreated(std::move(d), g); }},
        {QStringLiteral("chat_updated"), [](SyncService &s, json d, SyncService::Session g) { return s._onChatUpdated(std::move(d), g); }},
        {QStringLiteral("chat_info_updated"), [](SyncService &s, json d, SyncService::Session g) { return s._onChatInfoUpdated(std::move(d), g); }},
        {QStringLiteral("chat_deleted"), [](SyncService &s, json d, SyncService::Session g) { return s._onChatDeleted(std::move(d), g); }},
        {QStringLiteral("chat_cleared"), [](SyncService &s, json d, SyncService::Session g) { return s._onChatCleared(std::move(d), g); }},
        {QStringLiteral("balance_update"), [](SyncService &s, json d, SyncService::Session g) { return s._onBalanceUpdate(std::move(d), g); }},
        {QStringLiteral("point_created"), [](SyncService &s, json d, SyncService::Session g) { return s._onPointUpserted(std::move(d), g); }},
        {QStringLiteral("point_updated"), [](SyncService &s, json d, SyncService::Session g) { return s._onPointUpserted(std::move(d), g); }},
        {QStringLiteral("point_deleted"), [](SyncService &s, json d, SyncService::Session g) { return s._onPointDeleted(std::move(d), g); }},
        {QStringLiteral("point_favorite_added"), [](SyncService &s, json d, SyncService::Session g) { return s._onPointFavoriteChanged(std::move(d), true, g); }},
        {QStringLiteral("point_favorite_removed"), [](SyncService &s, json d, SyncService::Session g) { return s._onPointFavoriteChanged(std::move(d), false, g); }},
    };
    return handlers;
}

} // namespace

SyncService::SyncService(std::shared_ptr<ApiDataSource> api, LocalDatabase &db, std::shared_ptr<DmRepository> dm,
                         SocketDataSource &socket, QObject *parent)
    : QObject(parent)
    , m_api(std::move(api))
    , m_db(db)
    , m_dm(std::move(dm))
    , m_socket(socket)
{
}

SyncService::~SyncService()
{
    _unsubscribe();
}

void SyncService::_log(const QString &text)
{
    qCDebug(syncLog).noquote() << QStringLiteral("[SyncService] ") + text;
}

std::optional<std::int64_t> SyncService::_parseInt(const json &value)
{
    return lenient::intOf(value);
}

QString SyncService::_messagePreview(const Message &message)
{
    // Images and videos get a fixed label and system messages their whole content. Text goes
    // through lenient::preview, which keeps at most 100 UTF-16 units.
    switch (message.type) {
    case MessageType::image:
        return QString::fromUtf8("\xF0\x9F\x93\xB7 Photo");
    case MessageType::video:
        return QString::fromUtf8("\xF0\x9F\x8E\xA5 Video");
    case MessageType::system:
        return message.content;
    case MessageType::text:
        break;
    }
    return lenient::preview(message.content);
}

// ---- Lifecycle

QCoro::Task<void> SyncService::initialize(std::int64_t userId)
{
    // Checked after each suspension: if the service was destroyed meanwhile, the coroutine touches
    // no member.
    QPointer<SyncService> self(this);
    if (m_initialized) {
        if (m_userId == userId)
            co_return;
        // Another user: what the cache holds belongs to the former one.
        QCoro::Task<void> resetting = reset();
        // Read after reset() has been called, so the value includes reset's own increment. Any
        // later initialize() or reset() moves the counter past it.
        const std::uint64_t call = m_initializeCalls;
        co_await std::move(resetting);
        // A later initialize() or reset() took over while the cache was emptied.
        if (!self || call != m_initializeCalls || m_initialized)
            co_return;
    }
    // Marks this initialization, so an initialize() still waiting on an earlier reset sees a
    // different count and stops.
    ++m_initializeCalls;
    m_initialized = true;
    // Link state belongs to one initialization. The next socket open counts as the first, and no
    // synchronisation is owed yet.
    m_linkOpenedBefore = false;
    m_syncOwedToLink = false;
    m_userId = userId;
    currentUserId = userId;
    m_socket.connect();
    m_socket.registerUser(userId);
    _subscribeToSocket();
    // Not awaited. The generation is taken now, so the synchronisation writes into the session
    // that this initialization started.
    startDetached(_initialSync(m_db.sessionGeneration()), QStringLiteral("[SyncService] Synchronisation failed"));
    // Direct messages decrypted before the last exit whose text had not reached the cache yet.
    if (m_dm)
        startDetached(m_dm->deliverPending(m_db.sessionGeneration()),
                      QStringLiteral("[SyncService] Delivering kept direct messages failed"));
}

QCoro::Task<void> SyncService::reset()
{
    // Invalidates any initialize() that is waiting on an earlier reset.
    ++m_initializeCalls;
    m_initialized = false;
    // Listening ends before the cache is emptied, so no event lands in the emptied cache.
    _unsubscribe();
    m_socket.disconnect();
    co_await m_db.clearAll();
}

QCoro::Task<void> SyncService::forceSync()
{
    // Passes no session, so _initialSync uses the generation current when it starts.
    co_await _initialSync();
}

QCoro::Task<void> SyncService::markChatRead(QString chatId)
{
    // While the chat is in the set, _onNewMessage adds nothing to its unread count, until
    // markChatInactive() removes it.
    m_activeChats.insert(chatId);
    co_await m_db.clearUnreadCount(chatId);
}

void SyncService::markChatInactive(const QString &chatId)
{
    m_activeChats.remove(chatId);
}

void SyncService::_subscribeToSocket()
{
    // Disconnecting first means a repeated call never leaves two handlers on the same signal.
    _unsubscribe();
    m_eventsSubscription = QObject::connect(&m_socket, &SocketDataSource::events, this,
                                            [this](const json &event) { _handleEvent(event); });
    // The service is the context object, so Qt drops both connections when the service is
    // destroyed.
    m_openSubscription = QObject::connect(&m_socket, &SocketDataSource::connected, this, [this] { _onLinkOpened(); });
}

void SyncService::_unsubscribe()
{
    // Disconnecting an empty connection does nothing, so this is harmless before the first
    // subscription and when called twice.
    QObject::disconnect(m_eventsSubscription);
    QObject::disconnect(m_openSubscription);
    m_eventsSubscription = {};
    m_openSubscription = {};
}

void SyncService::_onLinkOpened()
{
    // Opens after reset() are ignored.
    if (!m_initialized)
        return;
    if (!m_linkOpenedBefore) {
        m_linkOpenedBefore = true;
        // The first open: initialize() already started a synchronisation, unless one failed meanwhile (the
        // backend was out of reach), which leaves everything posted since the cursor unfetched.
        if (!std::exchange(m_syncOwedToLink, false))
            return;
        _log(QStringLiteral("Socket connected after a failed synchronisation, synchronising from the cursor"));
    } else {
        _log(QStringLiteral("Socket reconnected, synchronising from the cursor"));
    }
    // Every open after the first synchronises again from the cursor, fetching what the socket did
    // not deliver while the link was down.
    startDetached(_initialSync(m_db.sessionGeneration()),
                  QStringLiteral("[SyncService] Synchronisation after a reconnect failed"));
}

// ---- Synchronisation

QCoro::Task<void> SyncService::_initialSync(Session session)
{
    QPointer<SyncService> self(this);
    // An absent session means the generation current at this point.
    const std::uint64_t generation = session.value_or(m_db.sessionGeneration());
    auto api = m_api;

    const std::optional<QString> cursor = co_await m_db.getSyncMeta();
    if (!self)
        co_return;
    // A cursor that does not parse is treated like no cursor.
    std::optional<DateTime> since = cursor ? DateTime::parseIso(*cursor) : std::nullopt;
    if (!since)
        since = DateTime::fromMicros(DateTime::now().micros() - firstSyncWindowSeconds * 1000000, false);

    // Counted from before the request: a deletion event from now on may be newer than the answer.
    ++m_syncsRunning;
    // Deletion events from here on get numbers above this snapshot.
    const std::uint64_t deletionsBefore = m_deletionEvents;

    QString failure;
    bool failed = false;
    try {
        json answer = co_await api->syncSince(*since);
        if (!self)
            co_return;
        // The ids are collected before the answer is moved into _applySyncData. Elements without
        // an id are skipped.
        QStringList ids;
        if (const json &messages = memberOf(answer, "messages"); messages.is_array()) {
            for (const json &element : messages) {
                if (const auto id = textOf(memberOf(element, "id")))
                    ids.append(*id);
            }
        }
        co_await _applySyncData(std::move(answer), generation);
        if (!self)
            co_return;
        // Deleted by an event after the answer was made: the change set brought the message back.
        for (const QString &id : std::as_const(ids)) {
            // value() gives 0 for an id never deleted, which is never above the snapshot. For
            // example, with a snapshot of 5 and an event numbered 6 deleting "m1" during the
            // request, "m1" is deleted again here.
            if (m_deletedDuringSync.value(id) > deletionsBefore) {
                co_await m_db.deleteMessage(id, generation);
                if (!self)
                    co_return;
            }
        }
    } catch (const std::exception &error) {
        // co_await is not allowed inside a catch handler, so the failure is recorded here and the
        // fallback runs below.
        failed = true;
        failure = errorText(error);
    }
    if (!self)
        co_return;
    // Synchronisations may overlap and share the map, so it is emptied only when the last one
    // ends.
    if (--m_syncsRunning == 0)
        m_deletedDuringSync.clear();
    // A synchronisation for a session that has since ended falls back to nothing.
    if (!failed || m_db.sessionGeneration() != generation)
        co_return;
    // Failing before the socket ever opened makes _onLinkOpened synchronise on the first open.
    if (m_initialized && !m_linkOpenedBefore)
        m_syncOwedToLink = true;
    _log(QStringLiteral("Sync endpoint failed (") + failure + QStringLiteral("), falling back to individual calls"));
    co_await _fallbackSync(generation);
}

QCoro::Task<void> SyncService::_applySyncData(json answer, Session session)
{
    QPointer<SyncService> self(this);
    const std::uint64_t generation = session.value_or(m_db.sessionGeneration());
    // A TypeError thrown here reaches _initialSync's catch and leads to the fallback. Steps
    // already written stay.
    if (!answer.is_object())
        throw TypeError(QStringLiteral("The sync answer is not an object"));

    // The order is chats, messages, deletions, balance and then cursor. The cursor is written
    // last, so any failure before it leaves the old cursor and the same window is asked for again.
    if (const json &chats = memberOf(answer, "chats"); chats.is_array() && !chats.empty()) {
        QList<Chat> list;
        list.reserve(qsizetype(chats.size()));
        for (const json &element : chats) {
            if (!element.is_object())
                throw TypeError(QStringLiteral("An element of \"chats\" is not an object"));
            // A single element that is not an object fails the whole step before anything of it is
            // written.
            list.append(Chat::fromJson(element));
        }
        co_await m_db.upsertChats(std::move(list), generation);
        if (!self)
            co_return;
    }

    if (const json &messages = memberOf(answer, "messages"); messages.is_array() && !messages.empty()) {
        QList<Message> list;
        list.reserve(qsizetype(messages.size()));
        for (const json &element : messages) {
            if (!element.is_object())
                throw TypeError(QStringLiteral("An element of \"messages\" is not an object"));
            list.append(Message::fromJson(element));
        }
        co_await m_db.insertMessages(std::move(list), generation);
        if (!self)
            co_return;
    }

    // Deletions come after the inserts, so a message both posted and deleted within the window
    // ends up deleted.
    if (const json &deleted = memberOf(answer, "deleted_message_ids"); deleted.is_array()) {
        QStringList ids;
        for (const json &element : deleted) {
            // Numeric ids are taken by their text form; empty ids are skipped.
            if (const auto id = textOf(element); id && !id->isEmpty())
                ids.append(*id);
        }
        for (const QString &id : ids) {
            co_await m_db.deleteMessage(id, generation);
            if (!self)
                co_return;
        }
    }

    // Only a JSON integer: 12.0 or "12" leave the balance alone.
    if (const json &balance = memberOf(answer, "balance");
        balance.is_number_integer()
        && (!balance.is_number_unsigned()
            || balance.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))) {
        // An unsigned value above the signed maximum is excluded by the condition above.
        co_await m_db.updateBalance(balance.get<std::int64_t>(), generation);
        if (!self)
            co_return;
    }

    // Without "sync_at" the device's current UTC time becomes the cursor. A value of any other
    // type throws, and the cursor is not written.
    const json &syncAt = memberOf(answer, "sync_at");
    QString cursor;
    if (syncAt.is_null())
        cursor = nowUtcText();
    else if (syncAt.is_string())
        cursor = QString::fromStdString(syncAt.get<std::string>());
    else
        throw TypeError(QStringLiteral("\"sync_at\" is not text"));
    co_await m_db.setSyncMeta(cursorKey, cursor, generation);
}

QCoro::Task<void> SyncService::_fallbackSync(Session session)
{
    // Each step runs whatever the one before did. The cursor stays where it was: the next synchronisation
    // asks for this window again.
    QPointer<SyncService> self(this);
    const std::uint64_t generation = session.value_or(m_db.sessionGeneration());
    auto api = m_api;

    try {
        QList<Chat> chats = co_await api->getUserChats();
        if (!self)
            co_return;
        co_await m_db.upsertChats(std::move(chats), generation);
    } catch (const std::exception &error) {
        _log(QStringLiteral("Fallback chats sync failed: ") + errorText(error));
    }
    if (!self)
        co_return;

    try {
        const Wallet wallet = co_await api->getUserWallet();
        if (!self)
            co_return;
        // Only the wallet's balance is stored.
        co_await m_db.updateBalance(wallet.balance, generation);
    } catch (const std::exception &error) {
        _log(QStringLiteral("Fallback wallet sync failed: ") + errorText(error));
    }
    if (!self)
        co_return;

    try {
        QList<Point> points = co_await api->getFavoritePoints();
        if (!self)
            co_return;
        co_await m_db.upsertPoints(std::move(points), generation);
    } catch (const std::exception &error) {
        _log(QStringLiteral("Fallback favorites sync failed: ") + errorText(error));
    }
}

// ---- Events

void SyncService::_handleEvent(const json &event)
{
    // Events without a text type or without data are dropped without a log entry.
    const json &typeValue = memberOf(event, "type");
    const json &data = memberOf(event, "data");
    if (!typeValue.is_string() || data.is_null())
        return;
    const QString type = QString::fromStdString(typeValue.get<std::string>());
    const auto &handlers = eventHandlers();
    const auto handler = handlers.constFind(type);
    if (handler == handlers.constEnd())
        return; // a type for other listeners
    // A handled type whose data is not an object is logged and not dispatched.
    if (!data.is_object()) {
        _log(QStringLiteral("Error handling event \"%1\": data is not an object (%2)")
                 .arg(type, QString::fromUtf8(data.type_name())));
        return;
    }
    // The handler writes into the session current at arrival, so a reset in between drops its writes.
    const std::uint64_t session = m_db.sessionGeneration();
    // Anything thrown while creating or starting the handler's task is logged rather than leaving
    // the signal handler.
    try {
        startDetached((*handler)(*this, data, session), QStringLiteral("[SyncService] Event \"%1\" failed").arg(type));
    } catch (const std::exception &error) {
        _log(QStringLiteral("Error handling event \"%1\": %2").arg(type, errorText(error)));
    }
}

QCoro::Task<void> SyncService::_onNewMessage(json data, Session session)
{
    QPointer<SyncService> self(this);
    auto api = m_api;
    const Message message = Message::fromJson(data);
    co_await m_db.insertMessage(message, session);
    if (!self)
        co_return;

    // A message in a chat this device has not cached yet: fetch the chat, so the list shows it.
    if (const auto chatNumber = lenient::parseDecimal(message.chatId)) {
        const std::optional<Chat> cached = co_await m_db.getChatById(*chatNumber);
        if (!self)
            co_return;
        if (!cached) {
            QString failure;
            bool failed = false;
            try {
                const ChatWithActions fetched = co_await api->getChatById(message.chatId);
                if (!self)
                    co_return;
                co_await m_db.upsertChat(fetched.chat, session);
            } catch (const std::exception &error) {
                failed = true;
                failure = errorText(error);
            }
            if (!self)
                co_return;
            // The message is already stored, and the chat's preview is still updated below.
            if (failed)
                _log(QStringLiteral("Failed to fetch chat ") + message.chatId + QStringLiteral(" for new_message: ")
                     + failure);
        }
    }

    // No unread increment for the user's own messages or for a chat marked active. For example, a
    // message from another sender in an inactive chat adds 1.
    const bool own = m_userId && *m_userId == message.senderId;
    const std::int64_t unreadDelta = own || m_activeChats.contains(message.chatId) ? 0 : 1;
    const QString preview = _messagePreview(message);
    co_await m_db.updateChatLastMessage(message.chatId, preview, message.sentAt, unreadDelta, session);
}

QCoro::Task<void> SyncService::_onEncryptedMessage(json data, Session session)
{
    // The repository is kept alive by this task, whatever happens to the service meanwhile.
    const std::shared_ptr<DmRepository> dm = m_dm;
    co_await dm->handleSocketPayload(std::move(data), session);
}

QCoro::Task<void> SyncService::_onDeleteMessage(json data, Session session)
{
    // "message_id" is read first; "id" is used when it is absent or null.
    const auto id = textOf(memberOr(data, "message_id", "id"));
    if (!id || id->isEmpty())
        co_return;
    // Every deletion gets a number. While a synchronisation runs, the number is recorded for the
    // id, and a repeated id keeps the latest number.
    ++m_deletionEvents;
    if (m_syncsRunning > 0)
        m_deletedDuringSync.insert(*id, m_deletionEvents);
    co_await m_db.deleteMessage(*id, session);
}

QCoro::Task<void> SyncService::_onUpdateMessage(json data, Session session)
{
    // The message as it now stands replaces the stored row; a payload that does not read is left to the
    // next synchronisation.
    try {
        const Message message = Message::fromJson(data);
        // The catch-all also swallows a failed database write.
        co_await m_db.insertMessage(message, session);
    } catch (...) {
    }
}

QCoro::Task<void> SyncService::_onMessageReaction(json data, Session session)
{
    const auto messageId = textOf(memberOf(data, "message_id"));
    const auto chatId = textOf(memberOf(data, "chat_id"));
    if (!messageId || messageId->isEmpty() || !chatId)
        co_return;
    try {
        // Each chat has its own meta key. Its value is the device's current time in ISO form, not
        // converted to UTC as the cursor is, and it changes with every reaction event.
        const QString key = QStringLiteral("reaction_tick_") + *chatId;
        const QString tick = DateTime::now().toIsoString();
        co_await m_db.setSyncMeta(key, tick, session);
    } catch (...) {
    }
}

QCoro::Task<void> SyncService::_onChatCreated(json data, Session session)
{
    QString failure;
    try {
        // A payload that does not read and a failed write are both logged below.
        const Chat chat = Chat::fromJson(data);
        co_await m_db.upsertChat(chat, session);
        co_return;
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    _log(QStringLiteral("Failed to handle chat_created: ") + failure);
}

QCoro::Task<void> SyncService::_refreshChat(QString key, QString failurePrefix, Session session)
{
    // Used by chat_updated and chat_info_updated. Both fetch the whole chat over REST instead of
    // reading the payload, and a failure is logged only if the service still exists.
    QPointer<SyncService> self(this);
    auto api = m_api;
    QString failure;
    try {
        const ChatWithActions fetched = co_await api->getChatById(key);
        if (!self)
            co_return;
        co_await m_db.upsertChat(fetched.chat, session);
        co_return;
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (self)
        _log(failurePrefix + key + QStringLiteral(": ") + failure);
}

QCoro::Task<void> SyncService::_onChatUpdated(json data, Session session)
{
    if (const auto key = textOf(memberOr(data, "chat_id", "id")))
        co_await _refreshChat(*key, QStringLiteral("Failed to refresh chat "), session);
}

QCoro::Task<void> SyncService::_onChatInfoUpdated(json data, Session session)
{
    if (const auto key = textOf(memberOr(data, "chat_id", "id")))
        co_await _refreshChat(*key, QStringLiteral("Failed to refresh chat info for "), session);
}

QCoro::Task<void> SyncService::_onChatDeleted(json data, Session session)
{
    // The id may arrive as an integer, a real or a decimal text. An id that does not read is
    // ignored.
    if (const auto id = _parseInt(memberOr(data, "chat_id", "id")))
        co_await m_db.deleteChat(*id, session);
}

QCoro::Task<void> SyncService::_onChatCleared(json data, Session session)
{
    // Only "chat_id" is read here; there is no fallback key.
    if (const auto chatId = textOf(memberOf(data, "chat_id")))
        co_await m_db.deleteMessagesByChatId(*chatId, session);
}

QCoro::Task<void> SyncService::_onBalanceUpdate(json data, Session session)
{
    // Unlike the sync answer, this accepts reals, truncated toward zero, and decimal text.
    if (const auto balance = _parseInt(memberOf(data, "balance")))
        co_await m_db.updateBalance(*balance, session);
}

QCoro::Task<void> SyncService::_onPointUpserted(json data, Session session)
{
    QString failure;
    try {
        const Point point = Point::fromJson(data);
        co_await m_db.upsertPoint(point, session);
        co_return;
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    _log(QStringLiteral("Failed to upsert point: ") + failure);
}

QCoro::Task<void> SyncService::_onPointDeleted(json data, Session session)
{
    if (const auto id = _parseInt(memberOr(data, "point_id", "id")))
        co_await m_db.deletePointById(*id, session);
}

QCoro::Task<void> SyncService::_onPointFavoriteChanged(json data, bool isFavorite, Session session)
{
    const auto id = _parseInt(memberOr(data, "point_id", "id"));
    // A missing or unreadable count is stored as 0. Without a point id nothing is written.
    const std::int64_t count = _parseInt(memberOf(data, "favorites_count")).value_or(0);
    if (id)
        co_await m_db.updatePointFavorite(*id, isFavorite, count, session);
}

} // namespace moxil
