#pragma once

// A chat message. A system message carries its event payload as JSON text in `metadata`
// (see SystemEventData). `status` is the local send state: never read from or sent to the backend.

#include "core/utils/date_time.h"
#include "domain/entities/message_reaction.h"
#include "domain/entities/message_sender.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>

namespace moxil {

enum class MessageType { text, image, video, system };
enum class MessageStatus { sending, sent, failed };

// Both enums are stored and compared by name, never by their order.
QString messageTypeName(MessageType type);
MessageType messageTypeFromName(QStringView name); // unknown names give `text`
QString messageStatusName(MessageStatus status);
std::optional<MessageStatus> messageStatusFromName(QStringView name);

struct Message {
    QString id;
    QString chatId; // the chat's id as text; a message about to be sent may carry the chat key
    std::int64_t senderId = 0;
    QString content;
    MessageType type = MessageType::text;
    bool isPinned = false;
    DateTime sentAt;
    std::optional<DateTime> expiresAt;
    std::optional<MessageSender> sender;
    QList<MessageReaction> reactions;
    std::optional<QString> metadata;
    MessageStatus status = MessageStatus::sent;

    // The fields a message changes during its local life; chatId, senderId, type, expiresAt and metadata
    // never change. A given value replaces its field, an absent one keeps it.
    struct Changes {
        std::optional<QString> content = std::nullopt;
        std::optional<QString> id = std::nullopt;
        std::optional<bool> isPinned = std::nullopt;
        std::optional<QList<MessageReaction>> reactions = std::nullopt;
        std::optional<MessageSender> sender = std::nullopt;
        std::optional<DateTime> sentAt = std::nullopt;
        std::optional<MessageStatus> status = std::nullopt;
    };
    Message copyWith(const Changes &changes) const;

    // Always status `sent`. Throws ConversionError for a missing id, chat id or send time, FormatError for a
    // sender id that is not an integer text and TypeError for wrongly typed fields.
    static Message fromJson(const nlohmann::json &json);
    // "id", "chat_id", "sender_id", "content", "type", "is_pinned", "sent_at", "expires_at": also the body
    // of the send request. Sender, reactions and metadata are not written.
    nlohmann::ordered_json toJson() const;

    bool operator==(const Message &) const = default;
};

size_t qHash(const Message &message, size_t seed = 0);

} // namespace moxil
