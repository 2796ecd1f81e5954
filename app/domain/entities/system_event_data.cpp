/*
 * Reads a system message's metadata text into SystemEventData and decides whether the event gets a
 * map. tryParse parses the text without exceptions, then runs fromJson and turns any type error
 * into an empty result. hasMap then tests the parsed position, the squares and the event kind.
 */
#include "domain/entities/system_event_data.h"

#include "core/utils/json_read.h"

namespace moxil {

using namespace jsonread;

SystemSquare SystemSquare::fromJson(const Json &json)
{
    SystemSquare square;
    square.lat = real(json, "lat");
    square.lng = real(json, "lng");
    real(json, "level"); // required, not kept
    return square;
}

SystemEventData SystemEventData::fromJson(const Json &json)
{
    SystemEventData data;
    data.event = text(json, "event", QString());
    data.lat = optionalReal(json, "lat");
    data.lng = optionalReal(json, "lng");
    data.chatColor = optionalText(json, "chat_color");
    // "squares" stays unset when null, so an absent list and a present empty one differ; hasMap
    // reports no map for either.
    if (!member(json, "squares").is_null())
        data.squares = list<SystemSquare>(json, "squares");
    data.pointId = optionalTruncated(json, "point_id");
    optionalReal(json, "new_level"); // checked, not kept
    return data;
}

std::optional<SystemEventData> SystemEventData::tryParse(const std::optional<QString> &metadata)
{
    if (!metadata)
        return std::nullopt;
    // With exceptions off, unparsable text yields a discarded value, which is not an object and is
    // caught by the check below.
    const Json json = Json::parse(metadata->toStdString(), nullptr, /*allow_exceptions=*/false);
    if (!json.is_object())
        return std::nullopt; // also a discarded (unparsable) value
    try {
        return fromJson(json);
    } catch (const MoxilError &) {
        return std::nullopt;
    } catch (const nlohmann::json::exception &) {
        return std::nullopt;
    }
}

bool SystemEventData::hasMap() const
{
    if (!lat || !lng)
        return false;
    if (!squares || squares->isEmpty())
        return false;
    // Any kind not listed, including an unknown one, gets no map even when it has a position and
    // squares.
    static const char *const kindsWithMap[] = {"square_added", "square_upgraded", "checkin",      "attack_won",
                                               "square_lost",  "attack_defended", "point_created"};
    for (const char *kind : kindsWithMap) {
        if (event == QLatin1String(kind))
            return true;
    }
    return false;
}

} // namespace moxil
