#pragma once

// Direct messages (chats of type 4) both ways. Sending goes over REST as an ordinary plain-text message;
// the client encrypts nothing. Receiving: the backend pushes "new_encrypted_message" with one Signal envelope
// per addressed device; the one for this device is decrypted, stored like any other message and then
// acknowledged, so an envelope whose message never reached the cache stays on the backend.
//
// A decryption uses up its message key: the same envelope never decrypts again. So the decryption commits
// the plaintext to the encryption store's pending_plaintexts together with the session change, and the row
// lives until the cache holds the message (then it keeps only the envelope id) and the backend has the
// acknowledgement (then it goes). A failed or interrupted cache write is retried from that row when the
// envelope is offered again, with the next envelope, and by deliverPending() at start. An envelope whose
// message can never be shown is acknowledged without storing anything: a blank text, and a duplicate of a
// message the cache already holds.
//
// An operation copies what it needs before its first suspension, so it may outlive the repository. The
// only shared state is the set of envelope ids being handled (UI thread), so that no envelope is handled
// twice at once.

#include "data/local/local_database.h"
#include "domain/entities/message.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace moxil {

class ApiDataSource;
class HttpClient;
class PersistentSignalStore;
class SignalService;
struct PendingPlaintext;

class DmRepository {
public:
    DmRepository(std::shared_ptr<ApiDataSource> api, std::shared_ptr<HttpClient> httpClient, LocalDatabase &db);

    // Sends `text` to the direct chat, stores the server's copy and updates the chat's preview without
    // touching its unread count. Every failure reaches the caller; steps already done stay done.
    QCoro::Task<Message> sendText(std::int64_t chatId, QString text, std::int64_t senderId);

    // One "new_encrypted_message" payload. Data of the wrong shape, or a device without a row id, fails the
    // task; an envelope that does not decrypt is logged and left on the backend, unless it is a duplicate of
    // a message the cache holds. Then the texts earlier envelopes left kept are delivered. Writes belong to
    // `session` (the current one when absent): after a sign-out nothing is stored and nothing acknowledged.
    QCoro::Task<void> handleSocketPayload(nlohmann::json data, LocalDatabase::Session session = {});

    // Decrypts, stores and acknowledges one envelope message: "message" with "envelope" and "envelope_id".
    QCoro::Task<void> _processEnvelope(nlohmann::json envelopeMessage, LocalDatabase::Session session = {});

    // Stores the kept plaintexts the cache does not hold yet and acknowledges their envelopes (also those
    // whose acknowledgement failed before). Nothing when the encryption store was never created; failures
    // are logged and the rows stay for the next try.
    QCoro::Task<void> deliverPending(LocalDatabase::Session session = {});

    // Tests: runs just before a decrypted message is written to the cache; throwing stands for a failed write.
    static inline std::function<void(const Message &)> _beforeCacheWrite;

    static QString _preview(const QString &text);
    static std::optional<std::int64_t> _intOf(const nlohmann::json &value);

private:
    static QCoro::Task<std::shared_ptr<SignalService>> _signal();
    static QCoro::Task<void> processEnvelope(std::shared_ptr<ApiDataSource> api, QPointer<LocalDatabase> db,
        nlohmann::json envelopeMessage, std::uint64_t session);
    static QCoro::Task<void> deliverKept(std::shared_ptr<ApiDataSource> api, QPointer<LocalDatabase> db,
        std::uint64_t session, std::optional<std::int64_t> exceptEnvelope);
    static QCoro::Task<void> deliver(std::shared_ptr<ApiDataSource> api, QPointer<LocalDatabase> db,
        std::shared_ptr<PersistentSignalStore> store, PendingPlaintext row, std::uint64_t session);
    static QCoro::Task<void> acknowledge(std::shared_ptr<ApiDataSource> api, QPointer<LocalDatabase> db,
        std::shared_ptr<PersistentSignalStore> store, std::int64_t envelopeId, std::optional<std::int64_t> rowId,
        std::uint64_t session);

    std::shared_ptr<ApiDataSource> m_api;
    std::shared_ptr<HttpClient> m_httpClient; // kept for the repository's life; no operation uses it
    LocalDatabase &m_db;
};

} // namespace moxil
