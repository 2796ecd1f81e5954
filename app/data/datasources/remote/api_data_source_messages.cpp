// Messages: paging, sending, a message's position, reactions, deletion, reports, pinning, clearing a chat and
// acknowledging encrypted envelopes.

#include "data/datasources/remote/api_data_source.h"

#include "core/utils/json_read.h"
#include "data/datasources/remote/operation_support.h"

namespace moxil {

using namespace apisupport;
using Json = ApiDataSource::Json;
using Body = ApiDataSource::Body;

namespace {

// Sends message requests and reads their replies: message lists and a sent message become Message
// objects, the context lookup yields an offset, and the other calls only await the request.
// Per-message paths come from messagePath. The chat's message list goes through chatKeyPath, and
// sending picks a plain or a routing path by the form of the chat key. messageBody copies a
// Message's JSON in a fixed key order. Nothing is cached between calls.
QString messagePath(const QString &messageId, const QString &suffix = {})
{
    return QStringLiteral("/messages/") + ApiDataSource::segment(messageId) + suffix;
}

// Message::toJson in its own key order.
Body messageBody(const Message &message)
{
    static constexpr const char *keyOrder[] = {"id",   "chat_id",   "sender_id", "content",
                                               "type", "is_pinned", "sent_at",   "expires_at"};
    // Only these eight keys go out; any other key toJson emits is dropped, and a listed key it
    // omits is skipped rather than sent as null.
    const Json json = message.toJson();
    Body body = Body::object();
    for (const char *key : keyOrder) {
        if (const auto it = json.find(key); it != json.end())
            body[key] = *it;
    }
    return body;
}

} // namespace

QCoro::Task<QList<Message>> ApiDataSource::getMessagesForChat(QString key, qint64 limit, qint64 offset)
{
    // Built before the co_await: GCC 12 miscompiles QStringLiteral inside a braced list in a co_await operand.
    const Query query = {{QStringLiteral("limit"), queryNumber(limit)}, {QStringLiteral("offset"), queryNumber(offset)}};
    const HttpResponse response =
        co_await request("GET", chatKeyPath(key, QStringLiteral("/messages/chat/"), {}, QStringLiteral("/messages")), query);
    co_return replyform::entities<Message>(replyform::messagesList(response.body));
}

QCoro::Task<Message> ApiDataSource::sendMessage(Message message)
{
    // An id chat key posts to the flat path, where the chat is known only through the body's
    // chat_id; any other key is sent through the routing path for that chat.
    const QString path = isIdChatKey(message.chatId)
        ? QStringLiteral("/messages")
        : QStringLiteral("/routing/chat/") + segment(message.chatId) + QStringLiteral("/messages");
    const HttpResponse response = co_await request("POST", path, {}, messageBody(message));
    // The sent message is read from replyform::payload, with no fallback to the bare body.
    co_return Message::fromJson(replyform::payload(response.body));
}

QCoro::Task<qint64> ApiDataSource::getMessageContext(QString messageId, QString chat)
{
    const Query query = {{QStringLiteral("chat"), chat}};
    const HttpResponse response = co_await request("GET", messagePath(messageId, QStringLiteral("/context")), query);
    // "offset" is read as a whole number through jsonread::truncated; unlike the unread count, no
    // default is passed.
    co_return jsonread::truncated(replyform::payload(response.body), "offset");
}

QCoro::Task<void> ApiDataSource::addReaction(QString messageId, QString emoji)
{
    Body body = Body::object();
    body["emoji"] = fromQString(emoji);
    co_await request("POST", messagePath(messageId, QStringLiteral("/reactions")), {}, std::move(body));
}

QCoro::Task<void> ApiDataSource::removeReaction(QString messageId, QString emoji)
{
    // One segment: every code point of a flag or a skin-tone emoji reaches the backend whole.
    co_await request("DELETE", messagePath(messageId, QStringLiteral("/reactions/") + segment(emoji)));
}

QCoro::Task<void> ApiDataSource::deleteMessage(QString messageId)
{
    co_await request("DELETE", messagePath(messageId));
}

QCoro::Task<void> ApiDataSource::reportMessage(QString messageId, QString reason)
{
    Body body = Body::object();
    body["reason"] = fromQString(reason);
    co_await request("POST", messagePath(messageId, QStringLiteral("/report")), {}, std::move(body));
}

QCoro::Task<void> ApiDataSource::pinMessage(QString messageId, bool isPinned)
{
    Body body = Body::object();
    body["is_pinned"] = isPinned;
    co_await request("POST", messagePath(messageId, QStringLiteral("/pin")), {}, std::move(body));
}

QCoro::Task<void> ApiDataSource::clearChatMessages(QString chatId)
{
    // The chat id is used as a plain segment; no routing form is tried here.
    co_await request("DELETE", QStringLiteral("/messages/chat/") + segment(chatId));
}

QCoro::Task<void> ApiDataSource::ackEncryptedEnvelope(qint64 envelopeId)
{
    co_await request("DELETE", QStringLiteral("/messages/encrypted/envelopes/") + segment(envelopeId));
}

} // namespace moxil
