#pragma once

// Direct messages (chats of type 4) both ways. Sending goes over REST as an ordinary plain-text message;
// the client encrypts nothing. Receiving: the backend pushes "new_encrypted_message" with one Signal envelope
// per addressed device; the one for this device is decrypted, stored like any other message and then
// acknowledged, so an envelope whose message never reached the cache stays on the backend.
//
// No state between calls. An operation copies what it needs before its first suspension, so it may outlive
// the repository.

#include "data/local/local_database.h"
#include "domain/entities/message.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>

namespace moxil {

class ApiDataSource;
class HttpClient;
class SignalService;

class DmRepository {
public:
    DmRepository(std::shared_ptr<ApiDataSource> api, std::shared_ptr<HttpClient> httpClient, LocalDatabase &db);

    // Sends `text` to the direct chat, stores the server's copy and updates the chat's preview without
    // touching its unread count. Every failure reaches the caller; steps already done stay done.
    QCoro::Task<Message> sendText(std::int64_t chatId, QString text, std::int64_t senderId);

    // One "new_encrypted_message" payload. Data of the wrong shape, or a device without a row id, fails the
    // task; an envelope that does not decrypt is logged and dropped. Writes belong to `session` (the
    // current one when absent): after a sign-out nothing is stored and nothing acknowledged.
    QCoro::Task<void> handleSocketPayload(nlohmann::json data, LocalDatabase::Session session = {});

    // Decrypts, stores and acknowledges one envelope message: "message" with "envelope" and "envelope_id".
    QCoro::Task<void> _processEnvelope(nlohmann::json envelopeMessage, LocalDatabase::Session session = {});

    static QString _preview(const QString &text);
    static std::optional<std::int64_t> _intOf(const nlohmann::json &value);

private:
    static QCoro::Task<std::shared_ptr<SignalService>> _signal();
    static QCoro::Task<void> processEnvelope(std::shared_ptr<ApiDataSource> api, QPointer<LocalDatabase> db,
                                             nlohmann::json envelopeMessage, std::uint64_t session);

    std::shared_ptr<ApiDataSource> m_api;
    std::shared_ptr<HttpClient> m_httpClient; // kept for the repository's life; no operation uses it
    LocalDatabase &m_db;
};

} // namespace moxil
