/*
 * Reads a message's sender profile from JSON and hashes it. All eleven keys are fetched at once
 * through members, from a table kept in ascending order. The binding below matches them by
 * position, so a new key goes into both at the same place.
 */
#include "domain/entities/message_sender.h"

#include "core/utils/data_converters.h"
#include "core/utils/json_read.h"
#include "domain/entities/value_hash.h"

namespace moxil {

using namespace jsonread;

namespace {
constexpr std::array<std::string_view, 11> senderKeys = {
    "avatar_color", "avatar_emoji",     "avatar_url",  "bio",     "id",      "is_local",
    "is_verified",  "name",             "reputation_score", "trust_level", "username"};
static_assert(keysAscending(senderKeys));
} // namespace

MessageSender MessageSender::fromJson(const Json &json)
{
    const auto [avatarColor, avatarEmoji, avatarUrl, bio, id, isLocal, isVerified, name, reputationScore, trustLevel,
                username] = members(json, senderKeys);
    MessageSender sender;
    sender.id = DataConverters::castToInt(id.value);
    sender.name = optionalText(name);
    sender.username = optionalText(username);
    sender.avatarUrl = optionalText(avatarUrl);
    sender.avatarEmoji = optionalText(avatarEmoji);
    sender.avatarColor = optionalText(avatarColor);
    sender.bio = optionalText(bio);
    // The fallbacks 100 and 3 equal the struct's initialisers, so a sender without these keys
    // matches a default one in them.
    sender.reputationScore = integer(reputationScore, 100);
    sender.trustLevel = integer(trustLevel, 3);
    sender.isVerified = flag(isVerified, false);
    sender.isLocal = flag(isLocal, false);
    return sender;
}

size_t qHash(const MessageSender &s, size_t seed)
{
    // Combines all eleven fields that equality compares, so equal senders hash alike.
    return valuehash::combine(seed, s.id, s.name, s.username, s.avatarUrl, s.avatarEmoji, s.avatarColor, s.bio,
                              s.reputationScore, s.trustLevel, s.isVerified, s.isLocal);
}

} // namespace moxil
