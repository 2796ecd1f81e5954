/*
 * Sends plain direct messages and receives encrypted ones, keeping the local cache, the persistent
 * Signal store and the backend in step. A socket payload yields the one envelope addressed to this
 * device. processEnvelope decrypts that envelope through SignalService into a kept row. deliver
 * then writes the message to LocalDatabase and marks the row stored, and acknowledge tells the
 * backend and drops the row. deliverKept replays rows left by a failed write or acknowledgement. A
 * process-wide set of claimed envelope ids keeps two passes off one envelope, and a session
 * generation number stops writes once the session changes.
 */
#include "data/sync/dm_repository.h"
#include "core/utils/log_categories.h"

#include "core/utils/date_time.h"
#include "core/utils/errors.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/signal/persistent_signal_store.h"
#include "data/datasources/signal/signal_protocol_error.h"
#include "data/datasources/signal/signal_service.h"
#include "data/sync/lenient_values.h"
#include "data/sync/sync_service.h"

#include <QDebug>
#include <QFileInfo>
#include <QSet>

#include <protocol.h>

#include <limits>

namespace moxil {

using lenient::memberOf;
using nlohmann::json;

namespace {

// Rejects values outside int's range instead of narrowing them. For example, 4294967296 gives
// nullopt, where a plain cast would give 0.
std::optional<int> intWithinInt(const json &value)
{
    const auto v = lenient::intOf(value);
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*v);
}

void log(const QString &text)
{
    qCDebug(dmLog).noquote() << QStringLiteral("DmRepository: ") + text;
}

QString whatOf(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// Prefers the nested envelope.id and falls back to the top-level envelope_id, which
// handleSocketPayload fills in; the result is nullopt when neither reads as an integer.
std::optional<std::int64_t> envelopeIdOf(const json &envelopeMessage)
{
    if (auto id = lenient::intOf(memberOf(memberOf(envelopeMessage, "envelope"), "id")))
        return id;
    return lenient::intOf(memberOf(envelopeMessage, "envelope_id"));
}

// The envelope ids being handled now. A kept row and a redelivery of its envelope, or two passes over the
// kept rows, must not store and acknowledge the same envelope side by side.
QSet<std::int64_t> &envelopesInHand()
{
    // This function-local static is one set for the whole process, shared by every DmRepository.
    static QSet<std::int64_t> ids;
    return ids;
}

// A scoped claim on an envelope id. It converts to true when this scope now owns the id, or when
// there is no id at all, and it releases the id when destroyed, so an early co_return or an
// exception frees it.
class EnvelopeClaim {
public:
    explicit EnvelopeClaim(std::optional<std::int64_t> id)
    {
        if (!id) {
            m_claimed = true; // nothing to clash on
            return;
        }
        // The id is already claimed elsewhere: m_claimed stays false and m_id stays empty, so this
        // destructor does not release the other holder's id.
        if (envelopesInHand().contains(*id))
            return;
        envelopesInHand().insert(*id);
        m_id = id;
        m_claimed = true;
    }
    ~EnvelopeClaim()
    {
        if (m_id)
            envelopesInHand().remove(*m_id);
    }
    EnvelopeClaim(const EnvelopeClaim &) = delete;
    EnvelopeClaim &operator=(const EnvelopeClaim &) = delete;
    explicit operator bool() const { return m_claimed; }

private:
    std::optional<std::int64_t> m_id;
    bool m_claimed = false;
};

} // namespace

// Holds a reference to the database, not ownership; the coroutines wrap it in a QPointer so they
// notice if it is destroyed while they are suspended.
DmRepository::DmRepository(
    std::shared_ptr<ApiDataSource> api, std::shared_ptr<HttpClient> httpClient, LocalDatabase &db)
    : m_api(std::move(api))
    , m_httpClient(std::move(httpClient))
    , m_db(db)
{
}

QString DmRepository::_preview(const QString &text)
{
    return lenient::preview(text);
}

std::optional<std::int64_t> DmRepository::_intOf(const json &value)
{
    return lenient::intOf(value);
}

QCoro::Task<std::shared_ptr<SignalService>> DmRepository::_signal()
{
    co_return co_await SignalService::instance();
}

QCoro::Task<Message> DmRepository::sendText(std::int64_t chatId, QString text, std::int64_t senderId)
{
    // Both are copied into locals because the repository may be gone after a suspension; db is
    // checked after each await before it is used.
    auto api = m_api;
    QPointer<LocalDatabase> db = &m_db;

    Message message;
    message.chatId = QString::number(chatId);
    message.senderId = senderId;
    message.content = text;
    message.type = MessageType::text;
    message.sentAt = DateTime::now();
    message.status = MessageStatus::sent;

    const Message sent = co_await api->sendMessage(std::move(message));
    // The message already exists on the server at this point, yet a vanished cache still fails the
    // call.
    if (!db)
        throw StateError(QStringLiteral("The local cache is gone"));
    co_await db->insertMessage(sent);
    if (!db)
        throw StateError(QStringLiteral("The local cache is gone"));
    const QString preview = _preview(text);
    // An own message never counts as unread.
    co_await db->updateChatLastMessage(sent.chatId, preview, sent.sentAt, 0);
    Message result = sent;
    co_return result;
}

QCoro::Task<void> DmRepository::handleSocketPayload(json data, LocalDatabase::Session session)
{
    auto api = m_api;
    QPointer<LocalDatabase> db = &m_db;
    // An absent session means the database's current generation; every later write and
    // acknowledgement is compared against this number.
    const std::uint64_t generation = session.value_or(m_db.sessionGeneration());

    if (!data.is_object())
        throw TypeError(QStringLiteral("new_encrypted_message data is not an object"));
    // A payload without a readable chat id, message or envelope list is ignored silently; only
    // wrong types throw.
    if (!_intOf(memberOf(data, "chat_id")))
        co_return;
    const json &message = memberOf(data, "message");
    if (message.is_null())
        co_return;
    if (!message.is_object())
        throw TypeError(QStringLiteral("new_encrypted_message \"message\" is not an object"));
    const json &envelopes = memberOf(data, "envelopes");
    if (envelopes.is_null() || (envelopes.is_array() && envelopes.empty()))
        co_return;
    if (!envelopes.is_array())
        throw TypeError(QStringLiteral("new_encrypted_message \"envelopes\" is not a list"));

    const std::shared_ptr<SignalService> signal = co_await _signal();
    // Each envelope's recipient_device_id is compared with this row id. An unreadable recipient
    // reads as nullopt, which never equals the id, so that envelope is skipped.
    const qint64 myRowId = co_await signal->myDeviceRowId();

    for (const json &envelope : envelopes) {
        if (_intOf(memberOf(envelope, "recipient_device_id")) != myRowId)
            continue;
        // Each envelope becomes a copy of the shared message carrying its own envelope fields and
        // id, which is the shape processEnvelope and envelopeIdOf read.
        json envelopeMessage = message;
        envelopeMessage["envelope"] = json { { "sender_device_id", memberOf(envelope, "sender_device_id") },
            { "cipher_type", memberOf(envelope, "cipher_type") }, { "ciphertext", memberOf(envelope, "ciphertext") } };
        envelopeMessage["envelope_id"] = memberOf(envelope, "id");
        // The id is read before the message is moved, so deliverKept can skip the row this
        // envelope just created or left behind.
        const std::optional<std::int64_t> envelopeId = envelopeIdOf(envelopeMessage);
        co_await processEnvelope(api, db, std::move(envelopeMessage), generation);
        // Then what earlier envelopes left behind (a failed cache write or acknowledgement).
        co_await deliverKept(std::move(api), std::move(db), generation, envelopeId);
        co_return; // only the first envelope addressed to this device
    }
}

QCoro::Task<void> DmRepository::_processEnvelope(json envelopeMessage, LocalDatabase::Session session)
{
    const std::uint64_t generation = session.value_or(m_db.sessionGeneration());
    // The shared pointer and a QPointer to the database are copied into processEnvelope's frame
    // when the call starts, so no member is read again after a suspension.
    co_await processEnvelope(m_api, &m_db, std::move(envelopeMessage), generation);
}

QCoro::Task<void> DmRepository::deliverPending(LocalDatabase::Session session)
{
    const std::uint64_t generation = session.value_or(m_db.sessionGeneration());
    co_await deliverKept(m_api, &m_db, generation, std::nullopt);
}

QCoro::Task<void> DmRepository::processEnvelope(
    std::shared_ptr<ApiDataSource> api, QPointer<LocalDatabase> db, json envelopeMessage, std::uint64_t session)
{
    // Nothing below reaches the caller: an envelope whose message is not in the cache stays unacknowledged,
    // and the backend offers it again.
    const std::optional<std::int64_t> envelopeId = envelopeIdOf(envelopeMessage);
    // The claim is taken before any await and held to the end, so a redelivery arriving while this
    // one is suspended returns at the check below.
    const EnvelopeClaim claim(envelopeId);
    if (!claim)
        co_return; // being handled right now

    std::shared_ptr<SignalService> signal;
    std::optional<PendingPlaintext> kept;
    std::optional<QString> failure;
    bool duplicate = false;
    QString messageId;
    try {
        signal = co_await _signal();
        // A row already kept for this envelope means it was decrypted earlier, and reusing that
        // text skips decryption entirely.
        if (envelopeId)
            kept = co_await signal->store()->pendingPlaintext(*envelopeId); // decrypted before: its text is kept
        if (!kept) {
            const json envelope = memberOf(envelopeMessage, "envelope");
            const auto senderDeviceId = intWithinInt(memberOf(envelope, "sender_device_id"));
            const auto cipherType = intWithinInt(memberOf(envelope, "cipher_type"));
            const json &ciphertext = memberOf(envelope, "ciphertext");
            const auto senderUserId = _intOf(memberOf(envelopeMessage, "sender_id"));
            // An envelope missing any of these fields is left alone and stays unacknowledged.
            if (!senderDeviceId || !cipherType || !ciphertext.is_string() || !senderUserId)
                co_return;
            // The message without its envelope fields is handed to decryptAndKeep as JSON bytes;
            // deliver later parses a kept row's message as JSON.
            json message = envelopeMessage;
            message.erase("envelope");
            message.erase("envelope_id");
            // This id serves only the duplicate check below; an id that does not read as text
            // leaves it empty, which turns that check off.
            messageId = lenient::textOf(memberOf(message, "id")).value_or(QString());
            // Decryption errors are caught here rather than by the outer handler, so a duplicate
            // can still be acknowledged.
            try {
                kept = co_await signal->decryptAndKeep(*cipherType,
                    QString::fromStdString(ciphertext.get<std::string>()), *senderDeviceId, *senderUserId, envelopeId,
                    QByteArray::fromStdString(message.dump()));
            } catch (const SignalProtocolError &error) {
                duplicate = error.code() == SG_ERR_DUPLICATE_MESSAGE;
                failure = QString::fromUtf8(error.what());
            } catch (const std::exception &error) {
                failure = whatOf(error);
            }
        }
    } catch (const std::exception &error) {
        // A failed service lookup or store read ends the attempt quietly, and the envelope stays
        // at the backend.
        log(QStringLiteral("an envelope was not handled: %1").arg(whatOf(error)));
        co_return;
    }

    if (failure) {
        // Already decrypted once: when the cache holds its message, this copy can never add anything.
        bool alreadyStored = false;
        // Only a duplicate with both ids and a live cache is looked up. For example, envelope 12
        // redelivered after its message m7 was stored decrypts as a duplicate; the cache holds m7,
        // so envelope 12 is acknowledged with no row to remove.
        if (duplicate && envelopeId && !messageId.isEmpty() && db) {
            try {
                alreadyStored = co_await db->containsMessage(messageId);
            } catch (const std::exception &error) {
                log(QStringLiteral("cannot look up message %1: %2").arg(messageId, whatOf(error)));
            }
        }
        if (!alreadyStored) {
            log(QStringLiteral("dropped an envelope that did not decrypt: ") + *failure);
            co_return;
        }
        log(QStringLiteral("acknowledging envelope %1: a duplicate of message %2, already stored")
                .arg(*envelopeId)
                .arg(messageId));
        // No store and no row id are passed, because no kept row exists for this envelope.
        co_await acknowledge(std::move(api), std::move(db), nullptr, *envelopeId, std::nullopt, session);
        co_return;
    }
    // kept is set here: failure is empty, and every path that leaves kept unset has already
    // returned.
    co_await deliver(std::move(api), std::move(db), signal->store(), std::move(*kept), session);
}

QCoro::Task<void> DmRepository::deliverKept(std::shared_ptr<ApiDataSource> api, QPointer<LocalDatabase> db,
    std::uint64_t session, std::optional<std::int64_t> exceptEnvelope)
{
    // A store never created holds nothing, and opening it would make keys for nothing.
    if (!QFileInfo::exists(PersistentSignalStore::databasePath()))
        co_return;
    std::shared_ptr<SignalService> signal;
    QList<PendingPlaintext> rows;
    try {
        signal = co_await _signal();
        // The list is a snapshot, so each row is checked again below before it is delivered.
        rows = co_await signal->store()->pendingPlaintexts();
    } catch (const std::exception &error) {
        log(QStringLiteral("cannot read the kept texts: %1").arg(whatOf(error)));
        co_return;
    }
    for (PendingPlaintext &row : rows) {
        // Stops once the database is gone or the session has changed, leaving the remaining rows
        // kept.
        if (!db || db->sessionGeneration() != session)
            co_return;
        // Skips the envelope that handleSocketPayload just processed.
        if (exceptEnvelope && row.envelopeId == exceptEnvelope)
            continue;
        const EnvelopeClaim claim(row.envelopeId);
        if (!claim)
            continue;
        if (row.envelopeId) {
            // The list was read before the rows ahead of this one were delivered: meanwhile the envelope's own
            // handling or another pass may have finished it, and the row is read again under the claim.
            std::optional<PendingPlaintext> current;
            try {
                current = co_await signal->store()->pendingPlaintext(*row.envelopeId);
            } catch (const std::exception &error) {
                log(QStringLiteral("cannot read the kept text of envelope %1: %2")
                        .arg(*row.envelopeId)
                        .arg(whatOf(error)));
                continue;
            }
            // The row is gone or was replaced by one with another row id, so another pass has
            // already finished it.
            if (!current || current->rowId != row.rowId)
                continue;
            row = std::move(*current);
        }
        // A row without an envelope id is not rechecked; deliver removes it after storing.
        co_await deliver(api, db, signal->store(), std::move(row), session);
    }
}

QCoro::Task<void> DmRepository::deliver(std::shared_ptr<ApiDataSource> api, QPointer<LocalDatabase> db,
    std::shared_ptr<PersistentSignalStore> store, PendingPlaintext row, std::uint64_t session)
{
    const QString envelopeName = row.envelopeId ? QString::number(*row.envelopeId) : QStringLiteral("without id");
    if (!row.stored) {
        // A blank text is never shown, nor a message whose fields do not read (no retry can mend them):
        // nothing to store, only the acknowledgement.
        std::optional<Message> incoming;
        std::int64_t unreadDelta = 1;
        // For example, a plaintext of "  " trims to empty, so incoming stays empty and written is
        // true; the row is then marked stored and acknowledged without touching the cache.
        if (!row.plaintext.trimmed().isEmpty()) {
            try {
                json message = json::parse(row.message.toStdString());
                message["content"] = row.plaintext.toStdString();
                message["type"] = "text";
                incoming = Message::fromJson(message);
                if (SyncService::currentUserId == _intOf(memberOf(message, "sender_id")))
                    unreadDelta = 0; // the user's own message from another device
            } catch (const std::exception &error) {
                log(QStringLiteral("envelope %1 carries a message that does not read: %2")
                        .arg(envelopeName, whatOf(error)));
            }
        }
        // True when there is nothing to write, so a blank or unreadable message still goes on to
        // marking and acknowledgement.
        bool written = !incoming;
        if (incoming) {
            try {
                if (!db)
                    co_return;
                // An optional hook, called with the parsed message just before the cache write.
                if (_beforeCacheWrite)
                    _beforeCacheWrite(*incoming);
                co_await db->storeIncomingMessage(*incoming, _preview(row.plaintext), unreadDelta, session);
                written = true;
            } catch (const std::exception &error) {
                log(QStringLiteral("the text of envelope %1 stays kept for a retry: %2")
                        .arg(envelopeName, whatOf(error)));
            }
        }
        // The cache drops the writes of a session that has ended: the text stays kept (a sign-out wipes it
        // with the store).
        if (!written || !db || db->sessionGeneration() != session)
            co_return;
        try {
            // A stored row skips the cache write on later passes and only acknowledges.
            co_await store->markPlaintextStored(row.rowId);
        } catch (const std::exception &error) {
            // The row stays pending: a retry stores the message again, which counts nothing twice.
            log(QStringLiteral("cannot mark envelope %1 as stored: %2").arg(envelopeName, whatOf(error)));
        }
    }
    // Without an envelope id there is nothing to acknowledge, so the kept row is simply removed.
    if (!row.envelopeId) {
        try {
            co_await store->removePendingPlaintext(row.rowId);
        } catch (const std::exception &error) {
            log(QStringLiteral("cannot drop a kept text: %1").arg(whatOf(error)));
        }
        co_return;
    }
    // The row id goes along so acknowledge can drop the row once the backend confirms.
    co_await acknowledge(std::move(api), std::move(db), std::move(store), *row.envelopeId, row.rowId, session);
}

QCoro::Task<void> DmRepository::acknowledge(std::shared_ptr<ApiDataSource> api, QPointer<LocalDatabase> db,
    std::shared_ptr<PersistentSignalStore> store, std::int64_t envelopeId, std::optional<std::int64_t> rowId,
    std::uint64_t session)
{
    // After a sign-out the envelope is left to the backend.
    if (!db || db->sessionGeneration() != session)
        co_return;
    // done decides whether the kept row is removed. A successful acknowledgement or a 404 sets it;
    // any other failure leaves the row pending for a later deliverKept pass.
    bool done = false;
    try {
        co_await api->ackEncryptedEnvelope(envelopeId);
        done = true;
    } catch (const HttpError &error) {
        done = error.statusCode() == 404; // already gone at the backend
        if (!done)
            log(QStringLiteral("acknowledging envelope %1 failed: %2").arg(envelopeId).arg(whatOf(error)));
    } catch (const std::exception &error) {
        log(QStringLiteral("acknowledging envelope %1 failed: %2").arg(envelopeId).arg(whatOf(error)));
    }
    // A duplicate acknowledged from processEnvelope arrives without a store or row id and ends
    // here.
    if (!done || !store || !rowId)
        co_return;
    try {
        co_await store->removePendingPlaintext(*rowId);
    } catch (const std::exception &error) {
        log(QStringLiteral("cannot drop the kept row of envelope %1: %2").arg(envelopeId).arg(whatOf(error)));
    }
}

} // namespace moxil
