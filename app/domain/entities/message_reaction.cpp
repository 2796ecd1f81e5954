#include "domain/entities/message_reaction.h"

#include "core/utils/data_converters.h"
#include "core/utils/json_read.h"
#include "domain/entities/value_hash.h"

namespace moxil {

using namespace jsonread;

namespace {
// Any value as its text form: a text unchanged, anything else (null included) as JSON.
QString anyAsText(const Json &value)
{
    if (value.is_string())
        return toQString(value);
    return QString::fromStdString(value.dump());
}
} // namespace

MessageReaction MessageReaction::fromJson(const Json &json)
{
    MessageReaction reaction;
    reaction.messageId = DataConverters::castToString(member(json, "message_id"));
    reaction.userId = anyAsText(member(json, "user_id"));
    reaction.emoji = text(json, "emoji");
    reaction.createdAt = DataConverters::castToDateTime(member(json, "created_at"));
    return reaction;
}

Json MessageReaction::toJson() const
{
    return Json{
        {"message_id", fromQString(messageId)},
        {"user_id", fromQString(userId)},
        {"emoji", fromQString(emoji)},
        {"created_at", dateToJson(createdAt)},
    };
}

size_t qHash(const MessageReaction &r, size_t seed)
{
    return valuehash::combine(seed, r.messageId, r.userId, r.emoji, r.createdAt);
}

} // namespace moxil
