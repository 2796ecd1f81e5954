#pragma once

// The socket frames an open conversation acts on, read into values, and what they do to the user's rights
// and to a message's reactions. The screen applies them; these functions decide.
//
// Only frames whose "data" carries a "chat_id" whose text form equals the open chat's id count. A ban or an
// unban counts only when its "user_id" names the signed-in user: another member's ban changes nothing here.

#include "core/utils/date_time.h"
#include "domain/entities/chat_actions.h"
#include "domain/entities/message.h"
#include "domain/entities/message_reaction.h"

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <variant>

namespace moxil {

struct ChatFrameNewMessage {
    Message message;
};
struct ChatFrameBanned {
    bool isPermanent = false;
    std::optional<QString> reason;
    std::optional<QString> expiresAt;
};
struct ChatFrameUnbanned { };
struct ChatFrameCleared { };
struct ChatFrameReaction {
    QString messageId;
    QString userId;
    QString emoji;
    bool remove = false;
};

using ChatFrame = std::variant<std::monostate, ChatFrameNewMessage, ChatFrameBanned, ChatFrameUnbanned,
    ChatFrameCleared, ChatFrameReaction>;

// The frame's effect for the chat `chatId`; monostate for frames of other chats, other users' bans and
// types the screen does not handle. Throws (TypeError, FormatError, ConversionError...) for a frame of this
// chat that cannot be read.
ChatFrame readChatFrame(const nlohmann::json &frame, const QString &chatId, std::optional<std::int64_t> currentUserId);

// The text form of a JSON value: a string as it is, a number in decimal, anything else as JSON.
QString jsonTextForm(const nlohmann::json &value);

// The reactions after a reaction frame, or nothing when it changes nothing. A user keeps at most one
// reaction per message: adding another emoji replaces the user's earlier one.
std::optional<QList<MessageReaction>> applyReactionFrame(
    const QList<MessageReaction> &reactions, const ChatFrameReaction &frame, const DateTime &now);

// The user's rights as the screen sets them itself; `user_id` is kept, every permission is false.
ChatActions bannedActions(const ChatActions &previous, const ChatFrameBanned &ban);
ChatActions memberActions(const ChatActions &previous);

} // namespace moxil
