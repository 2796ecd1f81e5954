#include "domain/entities/message_sender.h"

#include "core/utils/data_converters.h"
#include "core/utils/json_read.h"
#include "domain/entities/value_hash.h"

namespace moxil {

using namespace jsonread;

MessageSender MessageSender::fromJson(const Json &json)
{
    MessageSender sender;
    sender.id = DataConverters::castToInt(member(json, "id"));
    sender.name = optionalText(json, "name");
    sender.username = optionalText(json, "username");
    sender.avatarUrl = optionalText(json, "avatar_url");
    sender.avatarEmoji = optionalText(json, "avatar_emoji");
    sender.avatarColor = optionalText(json, "avatar_color");
    sender.bio = optionalText(json, "bio");
    sender.reputationScore = integer(json, "reputation_score", 100);
    sender.trustLevel = integer(json, "trust_level", 3);
    sender.isVerified = flag(json, "is_verified", false);
    sender.isLocal = flag(json, "is_local", false);
    return sender;
}

size_t qHash(const MessageSender &s, size_t seed)
{
    return valuehash::combine(seed, s.id, s.name, s.username, s.avatarUrl, s.avatarEmoji, s.avatarColor, s.bio,
                              s.reputationScore, s.trustLevel, s.isVerified, s.isLocal);
}

} // namespace moxil
