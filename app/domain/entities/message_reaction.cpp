/*
 * Reads and writes a message reaction's JSON and hashes it. The reader fetches its four keys at
 * once from a sorted table and keeps the user id as text, whatever type it came in.
 */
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
    // Example: 42 becomes "42", null becomes "null", and the text "abc" stays abc without the
    // quotes that dump would add.
    if (value.is_string())
        return toQString(value);
    return QString::fromStdString(value.dump());
}
} // namespace

MessageReaction MessageReaction::fromJson(const Json &json)
{
    static constexpr std::array<std::string_view, 4> keys = {"created_at", "emoji", "message_id", "user_id"};
    static_assert(keysAscending(keys));
    const auto [createdAt, emoji, messageId, userId] = members(json, keys);
    MessageReaction reaction;
    reaction.messageId = DataConverters::castToString(messageId.value);
    reaction.userId = anyAsText(userId.value);
    reaction.emoji = text(emoji);
    reaction.createdAt = DataConverters::castToDateTime(createdAt.value);
    return reaction;
}

nlohmann::ordered_json MessageReaction::toJson() const
{
    // The user id is written as text, so "42" reads back unchanged through the text branch.
    return nlohmann::ordered_json{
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
