/*
 * Maps message types and statuses to and from their names, reads a message from backend JSON,
 * writes the send body, makes changed copies and hashes messages. The reader fetches its eleven
 * keys at once through members, driven by a key table that must stay sorted, then converts each
 * field. The local status is never read and is set to sent. toJson writes only the fields it
 * sends, so a written message reads back without sender, reactions or metadata.
 */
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
    // Reached only for a value outside the four enumerators, such as one cast from an integer; it
    // falls back to the same type an unknown name gives.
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
    // Out-of-range values fall back to sent, the state fromJson gives every message.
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
    // Unlike the type, an unknown status name gives no value, leaving the fallback to the caller.
    return std::nullopt;
}

namespace {
// Text, default "text", compared without building a QString: every message of a page carries one.
MessageType readType(Field f)
{
    // A value that is not a JSON string goes through the general text reader with "text" as its
    // fallback before the name is matched.
    if (!f.value.is_string())
        return messageTypeFromName(text(f, QStringLiteral("text")));
    // These names must match messageTypeFromName's, or the two readers would disagree.
    const std::string &name = f.value.get_ref<const std::string &>();
    if (name == "image")
        return MessageType::image;
    if (name == "video")
        return MessageType::video;
    if (name == "system")
        return MessageType::system;
    return MessageType::text;
}

// Must stay in ascending order, which the static_assert checks. The structured binding in fromJson
// names the members by position in this same order, so a new key goes into both at the same place.
constexpr std::array<std::string_view, 11> messageKeys = {"chat_id",   "content", "expires_at", "id",
                                                      "is_pinned", "metadata", "reactions", "sender",
                                                      "sender_id", "sent_at",  "type"};
static_assert(keysAscending(messageKeys));
} // namespace

Message Message::fromJson(const Json &json)
{
    const auto [chatId, content, expiresAt, id, isPinned, metadata, reactions, sender, senderId, sentAt, type] =
        members(json, messageKeys);
    Message message;
    message.id = DataConverters::castToString(id.value);
    message.chatId = DataConverters::castToString(chatId.value);
    message.senderId = DataConverters::castToInt(senderId.value);
    message.content = text(content);
    message.type = readType(type);
    message.isPinned = flag(isPinned, false);
    message.sentAt = DataConverters::castToDateTime(sentAt.value);
    // Only a non-null value is converted; null leaves the expiry empty.
    if (!expiresAt.value.is_null())
        message.expiresAt = DataConverters::castToDateTime(expiresAt.value);
    message.sender = optionalObject<MessageSender>(sender);
    message.reactions = list<MessageReaction>(reactions);
    message.metadata = optionalText(metadata);
    message.status = MessageStatus::sent;
    return message;
}

nlohmann::ordered_json Message::toJson() const
{
    return nlohmann::ordered_json{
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

// An absent change keeps its field, so no field can be cleared this way: a copy never loses its
// sender, for example.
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

// Combines all twelve fields that equality compares, the local status included.
size_t qHash(const Message &m, size_t seed)
{
    return valuehash::combine(seed, m.id, m.chatId, m.senderId, m.content, m.type, m.isPinned, m.sentAt, m.expiresAt,
                              m.sender, m.reactions, m.metadata, m.status);
}

} // namespace moxil
