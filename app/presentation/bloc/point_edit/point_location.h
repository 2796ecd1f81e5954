#pragma once

// A picked place for a new point: the tapped position and the loaded territory square that holds it.

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

namespace moxil {

// One territory square as "/maps/squares" lists it, with its owning chat.
struct PointSquare {
    double latitude = 0; // a position inside the square
    double longitude = 0;
    std::int64_t chatId = 0;
    bool hasChatId = false; // a square without "chat_id" belongs to no chat and cannot take a point
    QString chatColor = QStringLiteral("#2196F3");

    // "latitude"/"longitude" numbers (required), "chat_id" integer, "chat_color" text; "level" (integer) and
    // "chat_name" (text) are checked but not kept. Throws FormatError for a value of another kind and for
    // coordinates outside -90..90 / -180..180.
    static PointSquare fromJson(const nlohmann::json &json);

    bool operator==(const PointSquare &) const = default;
};

struct PointLocationResult {
    double latitude = 0; // the tapped position itself
    double longitude = 0;
    PointSquare square;

    bool operator==(const PointLocationResult &) const = default;
};

} // namespace moxil

