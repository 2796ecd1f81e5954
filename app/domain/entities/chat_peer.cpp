/*
 * Reads the other user of a direct chat from the chat reply, and hashes it over every field that
 * the defaulted equality compares.
 */
#include "domain/entities/chat_peer.h"

#include "core/utils/json_read.h"
#include "domain/entities/value_hash.h"

#include <nlohmann/json.hpp>

namespace moxil {

ChatPeer ChatPeer::fromJson(const nlohmann::json &json)
{
    using namespace jsonread;
    ChatPeer p;
    // "id" has no fallback, while "reputation_score" falls back to 0.
    p.id = truncated(json, "id");
    p.username = optionalText(json, "username");
    p.name = optionalText(json, "name");
    p.avatarEmoji = optionalText(json, "avatar_emoji");
    p.avatarColor = optionalText(json, "avatar_color");
    p.avatarUrl = optionalText(json, "avatar_url");
    p.bio = optionalText(json, "bio");
    p.reputationScore = truncated(json, "reputation_score", 0);
    return p;
}

size_t qHash(const ChatPeer &p, size_t seed) noexcept
{
    return valuehash::combine(seed, p.id, p.username, p.name, p.avatarEmoji, p.avatarColor, p.avatarUrl, p.bio,
                              p.reputationScore);
}

} // namespace moxil
