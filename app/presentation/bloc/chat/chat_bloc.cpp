/*
 * Holds one conversation's message window, newest first, combining the local cache with server
 * pages fetched by offset. A full load shows the cache, subscribes to its stream, fetches the
 * newest page into the cache and re-reads it. Older and newer pages extend the window, while a
 * jump replaces it. m_loadGeneration is bumped by full loads and jumps, so pages arriving for a
 * superseded window are dropped. Sends show "local-" copies that are swapped for the server's
 * message or marked failed; SendPath lets a send finish after the holder is gone, and
 * m_sending/m_withdrawn keep a message deleted mid-send from returning.
 */
#include "presentation/bloc/chat/chat_bloc.h"

#include "core/utils/background_task.h"
#include "core/utils/errors.h"
#include "core/utils/log_categories.h"
#include "data/local/local_database.h"
#include "data/sync/dm_repository.h"
#include "domain/usecases/get_chat_messages_usecase.h"
#include "domain/usecases/send_message_usecase.h"
#include "presentation/bloc/chat/message_split.h"
#include "services/analytics_service.h"

#include <QPointer>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace moxil {

namespace {

// Ids of copies the server has not confirmed start with this; isLocalId and serverCount depend on
// it.
const QString localPrefix = QStringLiteral("local-");

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// Used to merge lists by id so that each message appears once.
QSet<QString> idsOf(const QList<Message> &messages)
{
    QSet<QString> ids;
    ids.reserve(messages.size());
    for (const Message &m : messages)
        ids.insert(m.id);
    return ids;
}

// Not awaited: an analytics failure is logged by startDetached and never reaches the conversation.
void logChatEvent(const QString &chatId)
{
    startDetached(AnalyticsService::instance().logEvent(
                      QStringLiteral("chat_activity"), { { QStringLiteral("chat_id"), chatId } }),
        QStringLiteral("Chat analytics"));
}

} // namespace

// stable_sort keeps messages with equal sentAt in their input order, so re-sorting after each
// change does not reorder ties.
void sortNewestFirst(QList<Message> &messages)
{
    std::stable_sort(
        messages.begin(), messages.end(), [](const Message &a, const Message &b) { return a.sentAt > b.sentAt; });
}

// Starts in ChatInitial; nothing is read or fetched until LoadChatMessagesEvent. The database is
// held by reference.
ChatBloc::ChatBloc(QString chatId, std::shared_ptr<DmRepository> dmRepository,
    std::shared_ptr<GetChatMessagesUsecase> getChatMessages, bool isDirect, LocalDatabase &database,
    std::shared_ptr<SendMessageUsecase> sendMessage, QObject *parent)
    : Bloc<ChatState>(ChatInitial {}, parent)
    , m_chatId(std::move(chatId))
    , m_dm(std::move(dmRepository))
    , m_getMessages(std::move(getChatMessages))
    , m_isDirect(isDirect)
    , m_db(database)
    , m_send(std::move(sendMessage))
{
}

ChatBloc::~ChatBloc()
{
    // Cuts the cache stream so no further pushes are queued for this holder.
    QObject::disconnect(m_subscription);
}

void ChatBloc::close()
{
    // Cut before marking closed; add() drops events after close() anyway, so pushes already queued
    // have no effect.
    QObject::disconnect(m_subscription);
    BlocBase::close();
}

// Only ids with a request in flight are recorded; _trySend consumes the mark when that request
// ends, so deleting an idle message leaves no mark behind.
void ChatBloc::withdraw(const QString &localId)
{
    if (m_sending.contains(localId))
        m_withdrawn.insert(localId);
}

bool ChatBloc::isLocalId(const QString &id)
{
    return id.startsWith(localPrefix);
}

QString ChatBloc::newLocalId()
{
    return localPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Offsets count only server messages, since local copies have no place in the server's order. For
// example, 48 server messages plus 2 sending copies give 48.
int ChatBloc::serverCount(const QList<Message> &messages)
{
    return int(std::count_if(messages.begin(), messages.end(), [](const Message &m) { return !isLocalId(m.id); }));
}

// Events after close() are dropped. Handlers that wait for I/O run detached through run(); the
// others change the state before add() returns.
void ChatBloc::add(Event event)
{
    if (m_closed)
        return;
    std::visit(
        [this](auto &&e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, LoadDirectChatEvent>) {
                // Registered without behaviour.
            } else if constexpr (std::is_same_v<E, LoadChatMessagesEvent>) {
                run(_onLoadChatMessages());
            } else if constexpr (std::is_same_v<E, LoadMoreMessagesEvent>) {
                run(_onLoadMore());
            } else if constexpr (std::is_same_v<E, LoadNewerMessagesEvent>) {
                run(_onLoadNewer());
            } else if constexpr (std::is_same_v<E, SendMessageEvent>) {
                run(_onSend(std::move(e)));
            } else if constexpr (std::is_same_v<E, ResendMessageEvent>) {
                run(_onResend(std::move(e)));
            } else if constexpr (std::is_same_v<E, NewMessageEvent>) {
                _onNewMessage(e);
            } else if constexpr (std::is_same_v<E, DeleteMessageEvent>) {
                _onDelete(e);
            } else if constexpr (std::is_same_v<E, PinMessageEvent>) {
                _onPin(e);
            } else if constexpr (std::is_same_v<E, UpdateMessageReactionsEvent>) {
                _onReactions(e);
            } else if constexpr (std::is_same_v<E, LoadMessagesAroundEvent>) {
                run(_onLoadAround(std::move(e)));
            } else if constexpr (std::is_same_v<E, _DbMessagesUpdatedEvent>) {
                _onDbMessagesUpdated(e);
            }
        },
        std::move(event));
}

// Applies only in ChatLoaded; in any other state the change is dropped.
void ChatBloc::emitCopy(const ChatLoaded::Pagination &changes)
{
    if (const ChatLoaded *current = loaded())
        emitState(current->copyWithPagination(changes));
}

void ChatBloc::_subscribe()
{
    // The previous connection is cut first, so repeated loads never deliver each push twice.
    QObject::disconnect(m_subscription);
    // Delivered from the event loop, so the list never changes inside the cache's emission.
    m_subscription = connect(
        m_db.messagesStream(m_chatId), &MessagesChannel::pushed, this,
        [this](const QList<Message> &messages) { add(_DbMessagesUpdatedEvent { messages }); }, Qt::QueuedConnection);
}

// A full load starts a new generation. Earlier loads, jumps and page requests that see a different
// generation after waiting discard their results.
QCoro::Task<void> ChatBloc::_onLoadChatMessages()
{
    QPointer<ChatBloc> alive(this);
    const std::uint64_t generation = ++m_loadGeneration;
    // Watched separately because the database may be destroyed while this handler waits.
    QPointer<LocalDatabase> db(&m_db);
    const QString chatId = m_chatId;

    try {
        // A failed expiry is only logged; loading continues.
        co_await db->cleanupExpiredMessages();
    } catch (const std::exception &error) {
        qCWarning(chatLog) << "ChatBloc: cleaning expired messages failed:" << error.what();
    }
    // Checked after each wait: the holder is gone, the database is gone, or a newer load or jump
    // has started.
    if (!alive || !db || generation != m_loadGeneration)
        co_return;
    QList<Message> cached;
    try {
        cached = co_await db->getMessages(chatId);
    } catch (const std::exception &error) {
        qCWarning(chatLog) << "ChatBloc: reading the cached page failed:" << error.what();
    }
    if (!alive || !db || generation != m_loadGeneration)
        co_return;
    // A non-empty cache is shown at once. For example, with pageSize 50, 50 cached rows of which 2
    // are local copies give hasMore true and nextOffset 48.
    if (!cached.isEmpty()) {
        ChatLoaded first;
        first.chatId = chatId;
        first.hasMore = cached.size() == pageSize;
        first.nextOffset = serverCount(cached);
        first.messages = std::move(cached);
        emitState(std::move(first));
    } else {
        emitState(ChatLoading {});
    }
    // Subscribed only after the first state is out; pushes arriving while the state is ChatLoading
    // are ignored by _onDbMessagesUpdated.
    _subscribe();
    logChatEvent(chatId);

    try {
        // The newest page goes into the cache, not straight into the state; the state is rebuilt
        // from the re-read below. A failed fetch is only logged, so the cached page stays shown.
        QList<Message> page = co_await m_getMessages->execute(chatId, pageSize, 0);
        if (!alive || !db)
            co_return;
        co_await db->insertMessages(std::move(page));
    } catch (const std::exception &error) {
        qCDebug(chatLog) << "ChatBloc: fetching the newest page failed:" << error.what();
    }
    if (!alive || !db || generation != m_loadGeneration)
        co_return;
    QList<Message> fresh;
    try {
        fresh = co_await db->getMessages(chatId);
    } catch (const std::exception &error) {
        qCWarning(chatLog) << "ChatBloc: reading the cached page failed:" << error.what();
    }
    if (!alive || generation != m_loadGeneration)
        co_return;
    // Local copies still being sent stay shown.
    QList<Message> messages = fresh;
    // freshIds keeps a copy the cache already holds from being shown twice.
    const QSet<QString> freshIds = idsOf(fresh);
    if (const ChatLoaded *current = loaded()) {
        for (const Message &m : current->messages) {
            if (isLocalId(m.id) && m.status == MessageStatus::sending && !freshIds.contains(m.id))
                messages << m;
        }
        sortNewestFirst(messages);
    }
    ChatLoaded result;
    result.chatId = chatId;
    // hasMore comes from the cache size alone, while nextOffset counts the server messages
    // actually shown.
    result.hasMore = fresh.size() == pageSize;
    result.nextOffset = serverCount(messages);
    result.messages = std::move(messages);
    emitState(std::move(result));
}

// Ignored unless loaded, not already loading and more exist, so repeated requests start one fetch.
// The generation is not bumped, since this extends the current window.
QCoro::Task<void> ChatBloc::_onLoadMore()
{
    const ChatLoaded *current = loaded();
    if (!current || current->isLoadingMore || !current->hasMore)
        co_return;
    QPointer<ChatBloc> alive(this);
    const std::uint64_t generation = m_loadGeneration;
    const int offset = current->nextOffset;
    // The flag is emitted before the request, which blocks a second request until this one ends.
    emitCopy({ .isLoadingMore = true });
    try {
        const QList<Message> page = co_await m_getMessages->execute(m_chatId, pageSize, offset);
        if (!alive || generation != m_loadGeneration || !loaded())
            co_return;
        const ChatLoaded &now = *loaded();
        // Merged by id: a message already shown (the window moved while the page was on its way) stays once.
        QList<Message> messages = now.messages;
        const QSet<QString> shown = idsOf(messages);
        for (const Message &m : page) {
            if (!shown.contains(m.id))
                messages << m;
        }
        // Never below the requested offset plus the page size. For example, with start 0, offset
        // 50 and a page of 50 of which 3 were shown, the count gives 97 but the request gives 100,
        // so 100 is used.
        const int next = now.startOffset + serverCount(messages);
        emitCopy({ .messages = std::move(messages),
            .isLoadingMore = false,
            .hasMore = page.size() == pageSize,
            .nextOffset = std::max(next, offset + int(page.size())) });
    } catch (const std::exception &error) {
        qCDebug(chatLog) << "ChatBloc: older page failed:" << error.what();
        // Clears the flag so that a later request can retry.
        if (alive && generation == m_loadGeneration)
            emitCopy({ .isLoadingMore = false });
    }
}

// Fetches the page just above the window start, which exists only after a jump moved the window
// away from offset 0.
QCoro::Task<void> ChatBloc::_onLoadNewer()
{
    const ChatLoaded *current = loaded();
    if (!current || current->isLoadingNewer || !current->hasNewer)
        co_return;
    QPointer<ChatBloc> alive(this);
    const std::uint64_t generation = m_loadGeneration;
    const int start = current->startOffset;
    // Never below 0. For example, with pageSize 50, start 120 requests 50 from offset 70, while
    // start 30 requests 30 from offset 0.
    const int newStart = std::clamp(start - pageSize, 0, start);
    emitCopy({ .isLoadingNewer = true });
    try {
        QList<Message> page;
        // With start already 0 nothing is fetched; the empty page then only clears hasNewer.
        if (start > newStart)
            page = co_await m_getMessages->execute(m_chatId, start - newStart, newStart);
        if (!alive || generation != m_loadGeneration || !loaded())
            co_return;
        const ChatLoaded &now = *loaded();
        const QSet<QString> shown = idsOf(now.messages);
        QList<Message> messages;
        for (const Message &m : page) {
            if (!shown.contains(m.id))
                messages << m;
        }
        // The newer page goes in front because the list is newest first.
        messages << now.messages;
        const int next = newStart + serverCount(messages);
        emitCopy({ .messages = std::move(messages),
            .nextOffset = std::max(next, now.nextOffset),
            .startOffset = newStart,
            .hasNewer = newStart > 0,
            .isLoadingNewer = false });
    } catch (const std::exception &error) {
        qCDebug(chatLog) << "ChatBloc: newer page failed:" << error.what();
        if (alive && generation == m_loadGeneration)
            emitCopy({ .isLoadingNewer = false });
    }
}

// A jump replaces the window with the page at event.offset and marks targetMessageId. Unlike a
// full load it bypasses the cache, and a failure becomes ChatError instead of a logged message.
QCoro::Task<void> ChatBloc::_onLoadAround(LoadMessagesAroundEvent event)
{
    QPointer<ChatBloc> alive(this);
    const std::uint64_t generation = ++m_loadGeneration;
    emitState(ChatLoading {});
    try {
        QList<Message> page = co_await m_getMessages->execute(m_chatId, pageSize, event.offset);
        if (!alive || generation != m_loadGeneration)
            co_return;
        ChatLoaded result;
        result.chatId = m_chatId;
        result.hasMore = page.size() == pageSize;
        // For example, offset 120 and a full page of 50 give startOffset 120, nextOffset 170 and
        // hasNewer true.
        result.nextOffset = event.offset + int(page.size());
        result.startOffset = event.offset;
        result.hasNewer = event.offset > 0;
        result.targetMessageId = event.messageId;
        result.messages = std::move(page);
        emitState(std::move(result));
    } catch (const std::exception &error) {
        if (alive && generation == m_loadGeneration)
            emitState(ChatError { errorText(error) });
    }
}

void ChatBloc::_onDbMessagesUpdated(const _DbMessagesUpdatedEvent &event)
{
    const ChatLoaded *current = loaded();
    // Cache pushes apply only while the window sits at the newest end; after a jump the cache's
    // page does not match the window.
    if (!current || current->hasNewer || current->startOffset != 0)
        return;
    // The cache holds the newest 50; what else is shown (copies still being sent, older pages) stays.
    QList<Message> messages = event.messages;
    const QSet<QString> cached = idsOf(messages);
    std::optional<DateTime> oldestCached;
    // The oldest cached time separates older pages, which are kept, from cached rows that have
    // disappeared.
    for (const Message &m : messages) {
        if (!oldestCached || m.sentAt < *oldestCached)
            oldestCached = m.sentAt;
    }
    const bool cacheFull = messages.size() >= pageSize;
    // A shown server message missing from the push survives only if it is older than every cached
    // one; local copies survive only while sending. With an empty push, oldestCached stays empty,
    // so only sending copies remain.
    for (const Message &m : current->messages) {
        if (cached.contains(m.id))
            continue;
        if (isLocalId(m.id)) {
            if (m.status == MessageStatus::sending)
                messages << m;
        } else if (oldestCached && m.sentAt < *oldestCached) {
            messages << m;
        }
    }
    sortNewestFirst(messages);
    const int next = serverCount(messages);
    // hasMore never turns false here, and becomes true when the cache is full.
    emitCopy({ .messages = std::move(messages), .hasMore = current->hasMore || cacheFull, .nextOffset = next });
}

// What a send needs, held apart from the holder so that it can finish after the holder is gone.
struct ChatBloc::SendPath {
    // Null once the holder is deleted; each step checks it before touching the state.
    QPointer<ChatBloc> bloc;
    // Null once the database is destroyed; storing steps are then skipped.
    QPointer<LocalDatabase> db;
    // Shared ownership keeps the sending objects alive for a send that outlives the holder.
    std::shared_ptr<DmRepository> dm;
    std::shared_ptr<SendMessageUsecase> send;
    bool direct = false;
    QString chatId;
};

ChatBloc::SendPath ChatBloc::sendPath()
{
    return { this, &m_db, m_dm, m_send, m_isDirect, m_chatId };
}

// Each part becomes its own local copy and waits for the previous part's request, so parts are
// sent in order.
QCoro::Task<void> ChatBloc::_onSend(SendMessageEvent event)
{
    const ChatLoaded *current = loaded();
    if (!current)
        co_return;
    const QStringList parts = splitMessageParts(event.message.content);
    // Too many parts: nothing is sent and only sendError is set.
    if (parts.size() > messagesplit::maxParts) {
        emitCopy({ .sendError = QString::fromLatin1(tooLongError) });
        co_return;
    }
    // A missing sender is borrowed from a shown message with the same senderId; _trySend also
    // gives it to a server reply that lacks one.
    std::optional<MessageSender> sender = event.message.sender;
    if (!sender) {
        for (const Message &m : current->messages) {
            if (m.senderId == event.message.senderId && m.sender) {
                sender = m.sender;
                break;
            }
        }
    }
    // From here on only `path` is used: closing the conversation does not stop the remaining parts.
    const SendPath path = sendPath();
    for (const QString &part : parts) {
        Message local = event.message;
        local.id = newLocalId();
        local.content = part;
        // Stamped now, so the sort places the copy at the newest end.
        local.sentAt = DateTime::now();
        local.sender = sender;
        local.status = MessageStatus::sending;
        if (path.bloc)
            path.bloc->_prependLocal(local);
        co_await _trySend(path, local);
    }
    logChatEvent(path.chatId);
}

// Keeps the failed message's id: the copy is stored as sending, replaced in place, then sent
// through the same path as a new part.
QCoro::Task<void> ChatBloc::_onResend(ResendMessageEvent event)
{
    if (!loaded())
        co_return;
    const SendPath path = sendPath();
    Message copy = event.message;
    copy.status = MessageStatus::sending;
    try {
        // A storing failure is only logged; the resend still goes ahead.
        if (path.db)
            co_await path.db->insertMessage(copy);
    } catch (const std::exception &error) {
        qCWarning(chatLog) << "ChatBloc: storing the resent copy failed:" << error.what();
    }
    // If the holder is gone by now, nothing is sent.
    if (!path.bloc)
        co_return;
    path.bloc->_replaceLocal(event.message.id, copy);
    co_await _trySend(path, copy);
}

QCoro::Task<void> ChatBloc::_trySend(SendPath path, Message local)
{
    // Marks the request as in flight, so that withdraw() records a deletion made while it runs.
    if (path.bloc)
        path.bloc->m_sending.insert(local.id);
    // True when the message was deleted while its request ran; the holder forgets the id either way.
    const auto withdrawn = [&path, &local] {
        if (!path.bloc)
            return false;
        path.bloc->m_sending.remove(local.id);
        return path.bloc->m_withdrawn.remove(local.id);
    };
    std::optional<QString> failure;
    try {
        Message server;
        if (path.direct) {
            bool numeric = false;
            // A direct chat needs a numeric id; a non-numeric one throws and ends as a failed
            // copy.
            const std::int64_t id = path.chatId.toLongLong(&numeric);
            if (!numeric)
                throw StateError(QString::fromLatin1(dmNumericIdError));
            server = co_await path.dm->sendText(id, local.content, local.senderId);
        } else {
            // The use case gets a copy without the local id, already marked sent.
            Message outgoing = local;
            outgoing.id = QString();
            outgoing.status = MessageStatus::sent;
            server = co_await path.send->execute(outgoing);
        }
        server.status = MessageStatus::sent;
        if (!server.sender)
            server.sender = local.sender;
        // A message deleted meanwhile is not put back; only its server id is announced through
        // withdrawnMessageSent.
        if (withdrawn()) {
            emit path.bloc->withdrawnMessageSent(server.id);
            co_return;
        }
        if (!path.db)
            co_return;
        // The cache is updated before the state, so a push triggered by the replace already sees
        // the server message.
        co_await path.db->replaceMessage(local.id, server);
        if (path.bloc)
            path.bloc->_replaceLocal(local.id, server);
        co_return;
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    // A deleted message is neither stored nor shown as failed.
    if (withdrawn())
        co_return;
    // The failed copy keeps its local id, so a ResendMessageEvent can replace it later.
    Message failed = local;
    failed.status = MessageStatus::failed;
    try {
        if (path.db)
            co_await path.db->insertMessage(failed);
    } catch (const std::exception &error) {
        qCWarning(chatLog) << "ChatBloc: storing the failed message failed:" << error.what();
    }
    if (!path.bloc)
        co_return;
    path.bloc->_replaceLocal(local.id, failed);
    path.bloc->emitCopy({ .sendError = failure });
}

// Ignored when not loaded or when the id is already shown. nextOffset is unchanged because local
// ids are not counted.
void ChatBloc::_prependLocal(const Message &message)
{
    const ChatLoaded *current = loaded();
    if (!current || current->find(message.id))
        return;
    QList<Message> messages = current->messages;
    messages.prepend(message);
    sortNewestFirst(messages);
    emitCopy({ .messages = std::move(messages) });
}

// Removes both the old id and the new message's id, so a server message already delivered live is
// not shown twice.
void ChatBloc::_replaceLocal(const QString &oldId, const Message &message)
{
    const ChatLoaded *current = loaded();
    if (!current)
        return;
    QList<Message> messages;
    messages.reserve(current->messages.size() + 1);
    for (const Message &m : current->messages) {
        if (m.id != oldId && m.id != message.id)
            messages << m;
    }
    messages << message;
    sortNewestFirst(messages);
    // nextOffset never shrinks. For example, a local copy turned server message raises the count
    // by one.
    const int next = current->startOffset + serverCount(messages);
    emitCopy({ .messages = std::move(messages), .nextOffset = std::max(next, current->nextOffset) });
}

// Duplicates are ignored. The message is stored in the cache without waiting for the write.
void ChatBloc::_onNewMessage(const NewMessageEvent &event)
{
    const ChatLoaded *current = loaded();
    if (!current || current->find(event.message.id))
        return;
    startDetached(m_db.insertMessage(event.message), QStringLiteral("Storing a live message"));
    if (current->hasNewer) {
        // The message lies above the window, which moves down by one in the server's order.
        emitCopy({ .nextOffset = current->nextOffset + 1, .startOffset = current->startOffset + 1 });
        return;
    }
    QList<Message> messages = current->messages;
    messages.prepend(event.message);
    // One more server message now precedes the next older page, so nextOffset moves by one.
    emitCopy({ .messages = std::move(messages), .nextOffset = current->nextOffset + 1 });
}

// withdraw runs first so that an in-flight send of this id does not put it back.
void ChatBloc::_onDelete(const DeleteMessageEvent &event)
{
    const ChatLoaded *current = loaded();
    if (!current)
        return;
    withdraw(event.messageId);
    startDetached(m_db.deleteMessage(event.messageId), QStringLiteral("Deleting a cached message"));
    QList<Message> messages = current->messages;
    const qsizetype removed = messages.removeIf([&](const Message &m) { return m.id == event.messageId; });
    int next = current->nextOffset;
    // Only a removed server message shifts older pages up, and never below startOffset. For
    // example, start 0 and next 50 give 49, while removing a local copy leaves 50.
    if (removed > 0 && !isLocalId(event.messageId))
        next = std::max(current->startOffset, next - 1);
    emitCopy({ .messages = std::move(messages), .nextOffset = next });
}

void ChatBloc::_onPin(const PinMessageEvent &event)
{
    const ChatLoaded *current = loaded();
    if (!current)
        return;
    QList<Message> messages = current->messages;
    for (Message &m : messages) {
        if (m.id == event.messageId)
            m.isPinned = event.isPinned;
    }
    // At most three shown messages stay pinned: a fourth unpins the oldest pinned one by sentAt,
    // which can be the one just pinned. The change is not written to the cache.
    if (event.isPinned) {
        int pinned = 0;
        Message *oldest = nullptr;
        for (Message &m : messages) {
            if (!m.isPinned)
                continue;
            ++pinned;
            if (!oldest || m.sentAt < oldest->sentAt)
                oldest = &m;
        }
        if (pinned > 3 && oldest)
            oldest->isPinned = false;
    }
    emitCopy({ .messages = std::move(messages) });
}

void ChatBloc::_onReactions(const UpdateMessageReactionsEvent &event)
{
    const ChatLoaded *current = loaded();
    if (!current)
        return;
    // Into the cache as well: its next push (a deletion, a new message) must not bring the old ones back.
    if (current->find(event.messageId))
        startDetached(m_db.updateMessageReactions(event.messageId, event.reactions),
            QStringLiteral("Storing a message's reactions"));
    QList<Message> messages = current->messages;
    for (Message &m : messages) {
        if (m.id == event.messageId)
            m.reactions = event.reactions;
    }
    emitCopy({ .messages = std::move(messages) });
}

// Each set change overrides its field. sendError is taken as given, so any copy without one clears
// an earlier error. targetMessageId is not carried over, so it appears only in the state the jump
// emits.
ChatLoaded ChatLoaded::copyWithPagination(const Pagination &changes) const
{
    ChatLoaded copy;
    copy.chatId = chatId;
    copy.messages = changes.messages ? *changes.messages : messages;
    copy.isLoadingMore = changes.isLoadingMore.value_or(isLoadingMore);
    copy.hasMore = changes.hasMore.value_or(hasMore);
    copy.nextOffset = changes.nextOffset.value_or(nextOffset);
    copy.startOffset = changes.startOffset.value_or(startOffset);
    copy.hasNewer = changes.hasNewer.value_or(hasNewer);
    copy.isLoadingNewer = changes.isLoadingNewer.value_or(isLoadingNewer);
    copy.sendError = changes.sendError;
    return copy;
}

// Linear search. The pointer points into the current state and stays valid only until the next
// emitState.
const Message *ChatLoaded::find(const QString &id) const
{
    for (const Message &m : messages) {
        if (m.id == id)
            return &m;
    }
    return nullptr;
}

} // namespace moxil
