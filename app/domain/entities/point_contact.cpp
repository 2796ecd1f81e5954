/*
 * Converts one contact between JSON and its struct, and hashes it to match its member-wise
 * equality. fromJson requires "type" and "value" but lets "label" default to empty text. toJson
 * always writes all three keys, in that order.
 */
#include "domain/entities/point_contact.h"

#include "core/utils/json_read.h"
#include "domain/entities/value_hash.h"

#include <nlohmann/json.hpp>

namespace moxil {

PointContact PointContact::fromJson(const nlohmann::json &json)
{
    using namespace jsonread;
    PointContact c;
    c.type = text(json, "type");
    c.value = text(json, "value");
    c.label = text(json, "label", QString());
    return c;
}

nlohmann::ordered_json PointContact::toJson() const
{
    using namespace jsonread;
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["type"] = fromQString(type);
    json["value"] = fromQString(value);
    json["label"] = fromQString(label);
    return json;
}

size_t qHash(const PointContact &contact, size_t seed) noexcept
{
    // Hashes the same three fields that the defaulted equality compares, in declaration order, so
    // equal contacts hash alike.
    return valuehash::combine(seed, contact.type, contact.value, contact.label);
}

} // namespace moxil
