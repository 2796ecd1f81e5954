/*
 * Reads and writes one square of a chat's territory. toJson writes every field, with absent ones
 * as null. fromJson treats a null last_checkin or vertices as not set, so after a round trip those
 * two stay absent rather than becoming empty values.
 */
#include "domain/entities/chat_square.h"

#include "core/utils/data_converters.h"
#include "core/utils/json_read.h"
#include "domain/entities/value_hash.h"

#include <nlohmann/json.hpp>

namespace moxil {

ChatSquare ChatSquare::fromJson(const nlohmann::json &json)
{
    using namespace jsonread;
    ChatSquare s;
    s.id = integer(json, "id");
    s.latitude = real(json, "latitude");
    s.longitude = real(json, "longitude");
    // A missing "level" means 1, and a missing "chat_id" stays unset.
    s.level = integer(json, "level", 1);
    s.chatId = optionalInteger(json, "chat_id");
    s.createdAt = parseDateTime(member(json, "created_at"));
    // A null value leaves lastCheckin unset. Any other value must parse as a date.
    if (const Json &lastCheckin = member(json, "last_checkin"); !lastCheckin.is_null())
        s.lastCheckin = parseDateTime(lastCheckin);
    if (const Json &vertices = member(json, "vertices"); !vertices.is_null())
        s.vertices = outline::readRing(vertices, "vertices");
    return s;
}

nlohmann::ordered_json ChatSquare::toJson() const
{
    using nlohmann::json;
    nlohmann::ordered_json result = nlohmann::ordered_json::object();
    result["id"] = id;
    result["latitude"] = latitude;
    result["longitude"] = longitude;
    result["level"] = level;
    result["chat_id"] = jsonread::fromOptional(chatId);
    result["created_at"] = dateToJson(createdAt);
    result["last_checkin"] = lastCheckin ? json(dateToJson(*lastCheckin)) : json();
    // The vertices are written in the ring form that readRing reads back in fromJson.
    result["vertices"] = vertices ? outline::writeRing(*vertices) : json();
    return result;
}

size_t qHash(const ChatSquare &s, size_t seed) noexcept
{
    // All eight fields are hashed, matching the defaulted equality.
    return valuehash::combine(seed, s.id, s.latitude, s.longitude, s.level, s.chatId, s.createdAt, s.lastCheckin,
                              s.vertices);
}

} // namespace moxil
