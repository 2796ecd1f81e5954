/*
 * Turns the universal-search JSON into three bounded hit lists. SearchResultDto::fromJson hands
 * each of "chats", "users" and "points" to readHits. readHits checks the list shape and calls the
 * matching Hit::fromJson on at most maxHitsPerKind elements. Each hit reader keeps a few fields
 * and type-checks some others that it then drops.
 */
#include "domain/entities/search_result.h"

#include "core/utils/json_read.h"

#include <nlohmann/json.hpp>

namespace moxil {

namespace {

// The first ten elements of a hit list; the rest is neither read nor checked.
template<typename Hit>
QList<Hit> readHits(const nlohmann::json &json, const char *key)
{
    const nlohmann::json &value = jsonread::member(json, key);
    QList<Hit> hits;
    // A null value yields an empty list rather than an error.
    if (value.is_null())
        return hits;
    if (!value.is_array())
        jsonread::typeError(key, "list", value);
    // With 25 elements, count is min(25, 10) = 10, so elements 11 to 25 are never type-checked.
    const std::size_t count = std::min<std::size_t>(value.size(), SearchResultDto::maxHitsPerKind);
    for (std::size_t i = 0; i < count; ++i) {
        const nlohmann::json &element = value[i];
        // Only elements within the first ten are checked; a non-object among them fails the whole
        // result.
        if (!element.is_object())
            jsonread::typeError(key, "list of objects", element);
        hits.append(Hit::fromJson(element));
    }
    return hits;
}

} // namespace

ChatHit ChatHit::fromJson(const nlohmann::json &json)
{
    using namespace jsonread;
    ChatHit hit;
    hit.id = truncated(json, "id");
    hit.name = text(json, "name", QString());
    hit.username = text(json, "username", QString());
    // Carried but not kept; still checked so a malformed hit is refused.
    optionalTruncated(json, "type");
    optionalText(json, "avatar_url");
    return hit;
}

UserHit UserHit::fromJson(const nlohmann::json &json)
{
    using namespace jsonread;
    UserHit hit;
    hit.username = text(json, "username", QString());
    // A missing score reads as 0, while "id" below has no default and so is required.
    hit.reputationScore = truncated(json, "reputation_score", 0);
    hit.id = truncated(json, "id");
    optionalText(json, "avatar_url");
    return hit;
}

PointHit PointHit::fromJson(const nlohmann::json &json)
{
    using namespace jsonread;
    PointHit hit;
    hit.id = truncated(json, "id");
    hit.name = text(json, "name", QString());
    hit.description = text(json, "description", QString());
    // Missing coordinates become 0.0 instead of failing the hit.
    hit.lat = real(json, "lat", 0.0);
    hit.lon = real(json, "lon", 0.0);
    // Checked for type only; neither username nor avatar is kept on PointHit.
    optionalText(json, "username");
    optionalText(json, "avatar_url");
    return hit;
}

SearchResultDto SearchResultDto::fromJson(const nlohmann::json &json)
{
    SearchResultDto result;
    result.chats = readHits<ChatHit>(json, "chats");
    result.users = readHits<UserHit>(json, "users");
    result.points = readHits<PointHit>(json, "points");
    return result;
}

} // namespace moxil
