#pragma once

// The event payload of a system message, read from the message's metadata text. It decides whether the
// conversation shows a small map of the event. No value equality.

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>

namespace moxil {

// One square named by a system event.
struct SystemSquare {
    double lat = 0;
    double lng = 0;

    // Also requires a numeric "level", which is not kept. Throws TypeError.
    static SystemSquare fromJson(const nlohmann::json &json);
};

struct SystemEventData {
    QString event; // the event kind, e.g. "square_added"
    std::optional<double> lat;
    std::optional<double> lng;
    std::optional<QString> chatColor;
    std::optional<QList<SystemSquare>> squares;
    std::optional<std::int64_t> pointId;

    // Never throws: no text, text that is not a JSON object, or a payload of the wrong shape give nothing.
    static std::optional<SystemEventData> tryParse(const std::optional<QString> &metadata);
    // Throws TypeError on a wrongly typed field; a non-null "new_level" must be a number.
    static SystemEventData fromJson(const nlohmann::json &json);

    // A position, at least one square and an event kind that has a map.
    bool hasMap() const;
};

} // namespace moxil
