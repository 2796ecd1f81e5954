/*
 * Reads and writes the User JSON, applies profile edits as a copy, and hashes every field that the
 * defaulted equality compares. fromJson sets optional text to nullopt when it is null and falls
 * back to fixed defaults for scores, flags and language. It requires both timestamps. toJson
 * writes the same keys back, except balance.
 */
#include "domain/entities/user.h"

#include "core/utils/data_converters.h"
#include "core/utils/json_read.h"
#include "domain/entities/value_hash.h"

namespace moxil {

using namespace jsonread;

namespace {
// Null gives nullopt; otherwise the value must convert to a date, and a conversion failure
// propagates out of fromJson.
std::optional<DateTime> optionalDate(const Json &o, const char *key)
{
    const Json &value = member(o, key);
    if (value.is_null())
        return std::nullopt;
    return DataConverters::castToDateTime(value);
}

Json isoOrNull(const std::optional<DateTime> &date)
{
    // An absent date is written as JSON null, which optionalDate reads back as nullopt.
    return date ? fromQString(date->toIsoString()) : Json();
}
} // namespace

User User::fromJson(const Json &json)
{
    User user;
    user.id = integer(json, "id");
    user.email = text(json, "email");
    user.name = optionalText(json, "name");
    user.avatarUrl = optionalText(json, "avatar_url");
    user.avatarEmoji = optionalText(json, "avatar_emoji");
    user.avatarColor = optionalText(json, "avatar_color");
    user.bio = optionalText(json, "bio");
    user.status = optionalText(json, "status");
    user.username = optionalText(json, "username");
    // These defaults equal the struct's member defaults, so a missing key and a default-built User
    // agree.
    user.reputationScore = integer(json, "reputation_score", 100);
    user.trustLevel = integer(json, "trust_level", 3);
    user.badges = textList(json, "badges");
    user.isVerified = flag(json, "is_verified", false);
    user.isLocal = flag(json, "is_local", false);
    user.emailVerified = flag(json, "email_verified", false);
    user.lastViolation = optionalDate(json, "last_violation");
    // No null check here: a missing or bad created_at or updated_at goes to the converter, which
    // throws for the whole user.
    user.createdAt = DataConverters::castToDateTime(member(json, "created_at"));
    user.updatedAt = DataConverters::castToDateTime(member(json, "updated_at"));
    user.balance = truncated(json, "balance", 0);
    user.language = text(json, "language", QStringLiteral("en"));
    return user;
}

nlohmann::ordered_json User::toJson() const
{
    Json badgeList = Json::array();
    for (const QString &badge : badges)
        badgeList.push_back(fromQString(badge));
    // ordered_json keeps this key order. balance is left out, so a user read back from this JSON
    // has balance 0.
    return nlohmann::ordered_json{
        {"id", id},
        {"email", fromQString(email)},
        {"name", fromOptional(name)},
        {"avatar_url", fromOptional(avatarUrl)},
        {"avatar_emoji", fromOptional(avatarEmoji)},
        {"avatar_color", fromOptional(avatarColor)},
        {"bio", fromOptional(bio)},
        {"status", fromOptional(status)},
        {"username", fromOptional(username)},
        {"reputation_score", reputationScore},
        {"trust_level", trustLevel},
        {"badges", std::move(badgeList)},
        {"is_verified", isVerified},
        {"is_local", isLocal},
        {"email_verified", emailVerified},
        {"last_violation", isoOrNull(lastViolation)},
        {"created_at", fromQString(createdAt.toIsoString())},
        {"updated_at", fromQString(updatedAt.toIsoString())},
        {"language", fromQString(language)},
    };
}

User User::copyWith(const Changes &changes) const
{
    User copy = *this;
    // Only absence keeps the old value: a Changes holding an empty name still replaces the name.
    if (changes.name)
        copy.name = changes.name;
    if (changes.avatarEmoji)
        copy.avatarEmoji = changes.avatarEmoji;
    if (changes.avatarColor)
        copy.avatarColor = changes.avatarColor;
    if (changes.bio)
        copy.bio = changes.bio;
    // language is a plain QString on User, so the optional is unwrapped here.
    if (changes.language)
        copy.language = *changes.language;
    return copy;
}

size_t qHash(const User &u, size_t seed)
{
    // Every member, balance included, is folded in declaration order. A field added to User must
    // be added here too, or equal users could stop hashing alike.
    return valuehash::combine(seed, u.id, u.email, u.name, u.avatarUrl, u.avatarEmoji, u.avatarColor, u.bio, u.status,
                              u.username, u.reputationScore, u.trustLevel, u.badges, u.isVerified, u.isLocal,
                              u.emailVerified, u.lastViolation, u.createdAt, u.updatedAt, u.balance, u.language);
}

} // namespace moxil
