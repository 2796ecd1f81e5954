/*
 * Builds a TerritorySquare from one backend JSON object through the jsonread helpers and answers
 * the two time-dependent questions the map asks of a square: whether its immunity is running and
 * whether it can be added.
 */
#include "presentation/bloc/territory/territory_square.h"

#include "core/utils/data_converters.h"
#include "core/utils/json_read.h"

#include <nlohmann/json.hpp>

namespace moxil {

namespace {

using jsonread::Json;

// Ids come as numbers or texts; either is kept as its text form.
std::optional<QString> idText(const Json &o, const char *key)
{
    const Json &value = jsonread::member(o, key);
    if (value.is_null())
        return std::nullopt;
    return DataConverters::castToString(value);
}

// A date that is not ISO-8601 text counts as missing; a zone designator keeps the value in UTC.
std::optional<DateTime> optionalDate(const Json &o, const char *key)
{
    const Json &value = jsonread::member(o, key);
    if (!value.is_string())
        return std::nullopt;
    return DateTime::parseIso(jsonread::toQString(value));
}

QList<QList<double>> readVertices(const Json &o)
{
    // Each element must be a list of numbers; the count of numbers in an element is not checked,
    // so an outline point is kept as given.
    static const char *const key = "vertices";
    const Json &value = jsonread::member(o, key);
    QList<QList<double>> vertices;
    if (value.is_null())
        return vertices;
    if (!value.is_array())
        jsonread::typeError(key, "list of lists of numbers", value);
    vertices.reserve(qsizetype(value.size()));
    for (const Json &vertex : value) {
        if (!vertex.is_array())
            jsonread::typeError(key, "list of lists of numbers", vertex);
        QList<double> coordinates;
        coordinates.reserve(qsizetype(vertex.size()));
        for (const Json &number : vertex) {
            if (!number.is_number())
                jsonread::typeError(key, "list of lists of numbers", number);
            coordinates.append(number.get<double>());
        }
        vertices.append(std::move(coordinates));
    }
    return vertices;
}

} // namespace

TerritorySquare TerritorySquare::fromJson(const nlohmann::json &json)
{
    using namespace jsonread;
    if (!json.is_object())
        typeError("square", "object", json);
    TerritorySquare s;
    s.id = idText(json, "id");
    s.latitude = real(json, "latitude");
    s.longitude = real(json, "longitude");
    // Missing values fall back to the defaults given here: level 1, checkin count 0 and every flag
    // false.
    s.level = integer(json, "level", 1);
    s.chatId = idText(json, "chat_id");
    s.chatName = optionalText(json, "chat_name");
    s.chatColor = optionalText(json, "chat_color");
    s.chatIcon = optionalText(json, "chat_icon");
    s.vertices = readVertices(json);
    s.isOwned = flag(json, "is_owned", false);
    s.isAdjacent = flag(json, "is_adjacent", false);
    s.isAttackable = flag(json, "is_attackable", false);
    s.isUnderAttack = flag(json, "is_under_attack", false);
    s.activeAttackExpiresAt = optionalDate(json, "active_attack_expires_at");
    s.attackImmunityUntil = optionalDate(json, "attack_immunity_until");
    s.lastCheckin = optionalDate(json, "last_checkin");
    s.checkinCount = integer(json, "checkin_count", 0);
    return s;
}

// The same as a default-built square; its zero centre is what isPlaceholder tests.
TerritorySquare TerritorySquare::placeholder()
{
    return TerritorySquare {};
}

bool TerritorySquare::hasActiveImmunity() const
{
    // Instants are compared, whatever the zone flags.
    return attackImmunityUntil && *attackImmunityUntil > DateTime::now();
}

bool TerritorySquare::canAdd() const
{
    // A square can be added only when it is a free neighbour: not owned, adjacent, not attackable,
    // not under attack, with no owning chat and no running immunity. Example: an adjacent square
    // with no chat_id whose immunity ended yesterday qualifies, while the same square with a
    // chat_id does not.
    return !isOwned && isAdjacent && !isAttackable && !isUnderAttack && !chatId && !hasActiveImmunity();
}

} // namespace moxil
