/*
 * Converts check-ins between JSON and Checkin and hashes them. The reader takes each id from its
 * snake-case key, or from the camel-case key when the snake-case one is null or missing, so the
 * camel-case object toJson writes reads back. The timestamp may be epoch milliseconds or ISO text.
 * The hash combines all eight fields that equality compares, so equal check-ins hash alike.
 */
#include "domain/entities/checkin.h"

#include "core/utils/data_converters.h"
#include "core/utils/json_read.h"
#include "domain/entities/value_hash.h"

#include <nlohmann/json.hpp>

namespace moxil {

namespace {

// The snake-case key, or the camel-case one when the former is null or missing.
const char *idKey(const nlohmann::json &json, const char *snake, const char *camel)
{
    // Example: {"userId": 7} has no "user_id", so "userId" is chosen and 7 is read; when both keys
    // hold values, the snake-case one wins.
    return jsonread::member(json, snake).is_null() ? camel : snake;
}

// Epoch milliseconds or ISO-8601 text kept as parsed; there is no "0001-" rule here, and anything else is now.
DateTime readTimestamp(const nlohmann::json &value)
{
    if (value.is_number_integer())
        return DateTime::fromMillis(value.get<std::int64_t>(), false);
    if (value.is_string())
        return parseIsoOrThrow(jsonread::toQString(value));
    // Null, a missing key or any other type gives the moment of reading, so two reads of the same
    // object can differ.
    return DateTime::now();
}

} // namespace

Checkin Checkin::fromJson(const nlohmann::json &json)
{
    using namespace jsonread;
    Checkin c;
    c.id = truncated(json, "id", 0);
    c.userId = truncated(json, idKey(json, "user_id", "userId"), 0);
    c.chatId = truncated(json, idKey(json, "chat_id", "chatId"), 0);
    c.pointId = optionalTruncated(json, idKey(json, "point_id", "pointId"));
    c.latitude = real(json, "latitude", 0.0);
    c.longitude = real(json, "longitude", 0.0);
    c.rating = optionalTruncated(json, "rating");
    c.timestamp = readTimestamp(member(json, "timestamp"));
    return c;
}

nlohmann::ordered_json Checkin::toJson() const
{
    using jsonread::fromOptional;
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = id;
    json["userId"] = userId;
    json["chatId"] = chatId;
    json["pointId"] = fromOptional(pointId);
    json["latitude"] = latitude;
    json["longitude"] = longitude;
    // Written through dateToJson as epoch milliseconds, which the reader takes back through its
    // integer branch.
    json["timestamp"] = dateToJson(timestamp);
    json["rating"] = fromOptional(rating);
    return json;
}

size_t qHash(const Checkin &c, size_t seed) noexcept
{
    return valuehash::combine(seed, c.id, c.userId, c.chatId, c.pointId, c.latitude, c.longitude, c.timestamp,
                              c.rating);
}

} // namespace moxil
