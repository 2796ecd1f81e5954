/*
 * Turns a socket frame into one ChatFrame value and decides what two kinds of frame do.
 * readChatFrame filters first, comparing ids through jsonTextForm so that an id sent as a number
 * or as a string matches the same text. applyReactionFrame folds a reaction frame into a message's
 * list, and bannedActions and memberActions build the rights the screen sets after a ban or an
 * unban.
 */
#include "presentation/bloc/chat/chat_frames.h"

#include "core/utils/errors.h"
#include "core/utils/json_read.h"

#include <nlohmann/json.hpp>

namespace moxil {

using nlohmann::json;

QString jsonTextForm(const json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer() || value.is_number_unsigned())
        return QString::fromStdString(value.dump());
    // A float holding a whole value prints without a fraction: 42.0 gives "42", as the integer 42
    // does, while 42.5 falls through to dump().
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (number == double(std::int64_t(number)))
            return QString::number(std::int64_t(number));
    }
    return QString::fromStdString(value.dump());
}

ChatFrame readChatFrame(const json &frame, const QString &chatId, std::optional<std::int64_t> currentUserId)
{
    // A frame that is not an object, or lacks an object "data" or a string "type", is dropped as
    // monostate without throwing; only frames that pass the chat filter can throw.
    if (!frame.is_object())
        return std::monostate {};
    const auto data = frame.find("data");
    const auto type = frame.find("type");
    if (data == frame.end() || !data->is_object() || type == frame.end() || !type->is_string())
        return std::monostate {};
    const auto chat = data->find("chat_id");
    if (chat == data->end() || chat->is_null() || jsonTextForm(*chat) != chatId)
        return std::monostate {};

    const std::string kind = type->get<std::string>();
    if (kind == "new_message")
        return ChatFrameNewMessage { Message::fromJson(*data) };
    // Without a signed-in user id no ban frame counts; otherwise both ids are compared as decimal
    // text.
    if (kind == "user_banned" || kind == "user_unbanned") {
        const auto user = data->find("user_id");
        if (!currentUserId || user == data->end() || user->is_null()
            || jsonTextForm(*user) != QString::number(*currentUserId))
            return std::monostate {};
        if (kind == "user_unbanned")
            return ChatFrameUnbanned {};
        return ChatFrameBanned { jsonread::flag(*data, "is_permanent", false), jsonread::optionalText(*data, "reason"),
            jsonread::optionalText(*data, "expires_at") };
    }
    if (kind == "chat_cleared")
        return ChatFrameCleared {};
    if (kind == "message_reaction") {
        ChatFrameReaction reaction;
        reaction.messageId = jsonTextForm(jsonread::member(*data, "message_id"));
        const json &user = jsonread::member(*data, "user_id");
        if (user.is_null())
            throw TypeError(QStringLiteral("user_id is missing"));
        reaction.userId = jsonTextForm(user);
        reaction.emoji = jsonread::text(*data, "emoji");
        // Any "action" other than "remove", or none at all, makes this an add.
        reaction.remove = jsonread::optionalText(*data, "action") == QStringLiteral("remove");
        if (reaction.messageId.isEmpty() || reaction.emoji.isEmpty())
            throw TypeError(QStringLiteral("message_id or emoji is empty"));
        return reaction;
    }
    return std::monostate {};
}

std::optional<QList<MessageReaction>> applyReactionFrame(
    const QList<MessageReaction> &reactions, const ChatFrameReaction &frame, const DateTime &now)
{
    QList<MessageReaction> result;
    // Removal keeps every reaction except the user's one with this emoji; when nothing was
    // dropped, nullopt tells the caller to skip the update.
    if (frame.remove) {
        for (const MessageReaction &r : reactions) {
            if (!(r.userId == frame.userId && r.emoji == frame.emoji))
                result << r;
        }
        if (result.size() == reactions.size())
            return std::nullopt;
        return result;
    }
    // Adding an emoji the user already has changes nothing. Otherwise all of the user's other
    // reactions go and the new one is appended with `now` as its time: a user holding A who adds B
    // ends with B alone, at the list's end.
    for (const MessageReaction &r : reactions) {
        if (r.userId == frame.userId && r.emoji == frame.emoji)
            return std::nullopt;
    }
    for (const MessageReaction &r : reactions) {
        if (r.userId != frame.userId)
            result << r;
    }
    result << MessageReaction { frame.messageId, frame.userId, frame.emoji, now };
    return result;
}

ChatActions bannedActions(const ChatActions &previous, const ChatFrameBanned &ban)
{
    // Starts from a default ChatActions, so only the user id survives from `previous`; a permanent
    // ban gives the role "banned", a timed one "viewer".
    ChatActions actions;
    actions.role = ban.isPermanent ? QStringLiteral("banned") : QStringLiteral("viewer");
    actions.canWrite = false;
    actions.canJoin = false;
    actions.isBanned = true;
    actions.banReason = ban.reason;
    actions.banExpires = ban.expiresAt;
    actions.userId = previous.userId;
    return actions;
}

ChatActions memberActions(const ChatActions &previous)
{
    ChatActions actions;
    actions.role = QStringLiteral("member");
    actions.canWrite = true;
    actions.canJoin = false;
    actions.isBanned = false;
    actions.userId = previous.userId;
    return actions;
}

} // namespace moxil
