#include "domain/entities/message.h"

#include "core/utils/data_converters.h"
#include "core/utils/json_read.h"
#include "domain/entities/value_hash.h"

namespace moxil {

using namespace jsonread;

QString messageTypeName(MessageType type)
{
    switch (type) {
    case MessageType::text: return QStringLiteral("text");
    case MessageType::image: return QStringLiteral("image");
    case MessageType::video: return QStringLiteral("video");
    case MessageType::system: return QStringLiteral("system");
    }
    return QStringLiteral("text");
}

MessageType messageTypeFromName(QStringView name)
{
    if (name == u"image")
        return MessageType::image;
    if (name == u"video")
        return MessageType::video;
    if (name == u"system")
        return MessageType::system;
    return MessageType::text;
}

QString messageStatusName(MessageStatus status)
{
    switch (status) {
    case MessageStatus::sending: return QStringLiteral("sending");
    case MessageStatus::sent: return QStringLiteral("sent");
    case MessageStatus::failed: return QStringLiteral("failed");
    }
    return QStringLiteral("sent");
}

std::optional<MessageStatus> messageStatusFromName(QStringView name)
{
    if (name == u"sending")
        return MessageStatus::sending;
    if (name == u"sent")
        return MessageStatus::sent;
    if (name == u"failed")
        return MessageStatus::failed;
    return std::nullopt;
}

Message Message::fromJson(const Json &json)
{
    Message message;
    message.id = DataConverters::castToString(member(json, "id"));
    message.chatId = DataConverters::castToString(member(json, "chat_id"));
    message.senderId = DataConverters::castToInt(member(json, "sender_id"));
    message.content = text(json, "content");
    message.type = messageTypeFromName(text(json, "type", QStringLiteral("text")));
    message.isPinned = flag(json, "is_pinned", false);
    message.sentAt = DataConverters::castToDateTime(member(json, "sent_at"));
    if (const Json &expires = member(json, "expires_at"); !expires.is_null())
        message.expiresAt = DataConverters::castToDateTime(expires);
    message.sender = optionalObject<MessageSender>(json, "sender");
    message.reactions = list<MessageReaction>(json, "reactions");
    message.metadata = optionalText(json, "metadata");
    message.status = MessageStatus::sent;
    return message;
}

Json Message::toJson() const
{
    return Json{
        {"id", fromQString(id)},
        {"chat_id", fromQString(chatId)},
        {"sender_id", senderId},
        {"content", fromQString(content)},
        {"type", fromQString(messageTypeName(type))},
        {"is_pinned", isPinned},
        {"sent_at", dateToJson(sentAt)},
        {"expires_at", expiresAt ? Json(dateToJson(*expiresAt)) : Json()},
    };
}

Message Message::copyWith(const Changes &changes) const
{
    Message copy = *this;
    if (changes.content)
        copy.content = *changes.content;
    if (changes.id)
        copy.id = *changes.id;
    if (changes.isPinned)
        copy.isPinned = *changes.isPinned;
    if (changes.reactions)
        copy.reactions = *changes.reactions;
    if (changes.sender)
        copy.sender = changes.sender;
    if (changes.sentAt)
        copy.sentAt = *changes.sentAt;
    if (changes.status)
        copy.status = *changes.status;
    return copy;
}

size_t qHash(const Message &m, size_t seed)
{
    return valuehash::combine(seed, m.id, m.chatId, m.senderId, m.content, m.type, m.isPinned, m.sentAt, m.expiresAt,
                              m.sender, m.reactions, m.metadata, m.status);
}

} // namespace moxil
