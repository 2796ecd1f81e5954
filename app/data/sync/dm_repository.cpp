#include "data/sync/dm_repository.h"

#include "core/utils/date_time.h"
#include "core/utils/errors.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/signal/signal_service.h"
#include "data/sync/lenient_values.h"
#include "data/sync/sync_service.h"

#include <QDebug>

#include <limits>

namespace moxil {

using nlohmann::json;
using lenient::memberOf;

namespace {

std::optional<int> intWithinInt(const json &value)
{
    const auto v = lenient::intOf(value);
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*v);
}

} // namespace

DmRepository::DmRepository(std::shared_ptr<ApiDataSource> api, std::shared_ptr<HttpClient> httpClient,
                           LocalDatabase &db)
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
    const std::uint64_t generation = session.value_or(m_db.sessionGeneration());

    if (!data.is_object())
        throw TypeError(QStringLiteral("new_encrypted_message data is not an object"));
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
    const qint64 myRowId = co_await signal->myDeviceRowId();

    for (const json &envelope : envelopes) {
        if (_intOf(memberOf(envelope, "recipient_device_id")) != myRowId)
            continue;
        json envelopeMessage = message;
        envelopeMessage["envelope"] = json{{"sender_device_id", memberOf(envelope, "sender_device_id")},
                                           {"cipher_type", memberOf(envelope, "cipher_type")},
                                           {"ciphertext", memberOf(envelope, "ciphertext")}};
        envelopeMessage["envelope_id"] = memberOf(envelope, "id");
        co_await processEnvelope(std::move(api), std::move(db), std::move(envelopeMessage), generation);
        co_return; // only the first envelope addressed to this device
    }
}

QCoro::Task<void> DmRepository::_processEnvelope(json envelopeMessage, LocalDatabase::Session session)
{
    const std::uint64_t generation = session.value_or(m_db.sessionGeneration());
    co_await processEnvelope(m_api, &m_db, std::move(envelopeMessage), generation);
}

QCoro::Task<void> DmRepository::processEnvelope(std::shared_ptr<ApiDataSource> api, QPointer<LocalDatabase> db,
                                                json envelopeMessage, std::uint64_t session)
{
    // Nothing below reaches the caller: an envelope that is not stored stays unacknowledged, and the
    // backend offers it again.
    Message stored;
    QString plain;
    const json &envelope = memberOf(envelopeMessage, "envelope");
    try {
        const std::shared_ptr<SignalService> signal = co_await _signal();
        const auto senderDeviceId = intWithinInt(memberOf(envelope, "sender_device_id"));
        const auto cipherType = intWithinInt(memberOf(envelope, "cipher_type"));
        const json &ciphertext = memberOf(envelope, "ciphertext");
        const auto senderUserId = _intOf(memberOf(envelopeMessage, "sender_id"));
        if (!senderDeviceId || !cipherType || !ciphertext.is_string() || !senderUserId)
            co_return;

        try {
            plain = co_await signal->decryptEnvelope(*cipherType,
                                                     QString::fromStdString(ciphertext.get<std::string>()),
                                                     *senderDeviceId, *senderUserId);
        } catch (const std::exception &error) {
            qDebug().noquote() << QStringLiteral("DmRepository: dropped an envelope that did not decrypt: ")
                                      + QString::fromUtf8(error.what());
            co_return;
        }
        if (plain.trimmed().isEmpty())
            co_return;

        json plainMessage = envelopeMessage;
        plainMessage["content"] = plain.toStdString();
        plainMessage["type"] = "text";
        stored = Message::fromJson(plainMessage);
        if (!db)
            co_return;
        co_await db->insertMessage(stored, session);
        if (!db)
            co_return;
        const std::int64_t unreadDelta = SyncService::currentUserId == senderUserId ? 0 : 1;
        const QString preview = _preview(plain);
        co_await db->updateChatLastMessage(stored.chatId, preview, stored.sentAt, unreadDelta, session);
    } catch (...) {
        co_return;
    }

    // The cache dropped the writes of a session that has ended: the message was not kept, so the envelope
    // must stay on the backend.
    if (!db || db->sessionGeneration() != session)
        co_return;
    auto envelopeId = _intOf(memberOf(envelope, "id"));
    if (!envelopeId)
        envelopeId = _intOf(memberOf(envelopeMessage, "envelope_id"));
    if (!envelopeId)
        co_return;
    try {
        co_await api->ackEncryptedEnvelope(*envelopeId);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("DmRepository: acknowledging envelope %1 failed: %2")
                                  .arg(*envelopeId)
                                  .arg(QString::fromUtf8(error.what()));
    }
}

} // namespace moxil
