// The cache's messages: reads, inserts, replacements, deletions and the expiry sweep.

#include "data/local/local_database_p.h"

#include <QSet>

namespace moxil {

// ---- Messages

QCoro::Task<QList<Message>> LocalDatabase::getMessages(QString chatId)
{
    // The messages come straight from readMessages for that chat id.
    auto job = [chatId](SqlConnection &db) { return readMessages(db, chatId); };
    co_return co_await read(std::move(job));
}

QCoro::Task<void> LocalDatabase::insertMessage(Message message, Session session)
{
    // Whether anyone follows the chat is decided here, before the job reaches the worker. A
    // channel opened while the write is queued therefore gets no push from this write.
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
    // An empty batch still calls ensureOpen, as every write does, but nothing goes to the worker
    // and nothing is pushed.
    if (messages.isEmpty()) {
        ensureOpen();
        co_return;
    }
    // The chats to push, in order of first appearance, among those somebody follows.
    QList<QString> followed;
    QSet<QString> seen;
    // With messages in chats A, B, A and only B followed, seen becomes {A, B} and followed becomes
    // [B]. Each chat is checked once, however many messages it has.
    for (const Message &m : std::as_const(messages)) {
        if (!seen.contains(m.chatId)) {
            seen.insert(m.chatId);
            if (m_messageChannels.contains(m.chatId))
                followed.append(m.chatId);
        }
    }
    // Each followed chat is re-read once after the whole batch is committed, not once per message.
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
        // When the ids differ, the old row is deleted before the new one is written. Both steps
        // share one transaction, so the old row goes only if the insert also succeeds. Equal ids
        // skip the delete and just rewrite the row.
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
    // All followed chat ids are copied up front: which chat the message belongs to is only learned
    // on the worker, after its row is read.
    for (auto it = m_messageChannels.cbegin(); it != m_messageChannels.cend(); ++it)
        followed.insert(it.key());
    auto job = [id, followed](SqlConnection &db, Pushes &p) {
        const QByteArray key = utf8(id);
        std::optional<QString> chatId;
        {
            // The lookup has to run before the delete, since afterwards the row holding chat_id is
            // gone.
            auto find = db.prepare("SELECT chat_id FROM messages WHERE id = ? LIMIT 1");
            find->bind(1, key);
            if (find->step())
                chatId = find->text(0);
        }
        auto del = db.prepare("DELETE FROM messages WHERE id = ?");
        del->bind(1, key);
        del->run();
        // An id with no stored row leaves chatId empty, so nothing is pushed.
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
    // The stored row is read whole and written back with only the reactions swapped, so every
    // other field keeps its cached value.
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
        // An unknown id returns before anything is written or committed, and nothing is pushed.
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
    // A followed chat gets a push of its re-read list, which is empty once every message is
    // deleted.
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
    // The sweep pushes nothing, so open message lists keep showing deleted rows until another
    // write re-reads them.
    auto job = [](SqlConnection &db, Pushes &) {
        const std::int64_t now = nowMillis();
        auto del = db.prepare("DELETE FROM messages WHERE "
                              "(expires_at IS NOT NULL AND expires_at < ?) OR "
                              "(expires_at IS NULL AND is_pinned = 0 AND sent_at < ?) OR "
                              "(content IS NULL OR content = '')");
        del->bind(1, now);
        // The second cut-off is now minus 172800000 ms, which is 48 hours. A message without an
        // expiry is deleted once it was sent more than 48 hours ago, unless it is pinned. A
        // message with empty or NULL content is deleted whatever its times.
        del->bind(2, now - 172800000);
        del->run();
    };
    co_await write(session, std::move(job));
}

QCoro::Task<void> LocalDatabase::storeIncomingMessage(Message message, QString preview, std::int64_t unreadDelta,
                                                      Session session)
{
    const bool followed = m_messageChannels.contains(message.chatId);
    // The insert and the chat update share one transaction, so a stored message and its chat
    // preview change together or not at all.
    auto job = [message, preview, unreadDelta, followed](SqlConnection &db, Pushes &p) {
        SqlTransaction transaction(db);
        const QByteArray messageId = utf8(message.id);
        bool known = false;
        {
            // The existence check must run before the insert, which would otherwise always find
            // the row.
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
        // A message delivered twice with unreadDelta 1 raises the count only the first time; the
        // second delivery adds 0 but still refreshes the preview and time.
        update->bind(3, known ? std::int64_t(0) : unreadDelta);
        update->bind(4, nowMillis());
        update->bind(5, chatId);
        update->run();
        transaction.commit();
        if (followed)
            p.messages.emplace_back(message.chatId, readMessages(db, message.chatId));
        // The chat list is pushed whether or not the chat's messages are followed, since the
        // preview and count changed.
        p.chats = readChats(db);
    };
    co_await write(session, std::move(job));
}

QCoro::Task<bool> LocalDatabase::containsMessage(QString id)
{
    // True as soon as any row has that id.
    auto job = [id](SqlConnection &db) {
        const QByteArray key = utf8(id);
        auto query = db.prepare("SELECT 1 FROM messages WHERE id = ? LIMIT 1");
        query->bind(1, key);
        return query->step();
    };
    co_return co_await read(std::move(job));
}

} // namespace moxil
