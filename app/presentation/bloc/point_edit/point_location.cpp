/*
 * Reads one territory square from a JSON object into PointSquare and throws FormatError on the
 * first value of the wrong kind or out of range. Only the two coordinates are required; any other
 * key that is missing or null leaves the struct's default in place.
 */
#include "presentation/bloc/point_edit/point_location.h"

#include "core/utils/errors.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace moxil {

namespace {

// A coordinate must be a finite JSON number whose magnitude is at most `limit`. With limit 90,
// both 90 and -90 pass, while 90.5 throws.
double readCoordinate(const nlohmann::json &json, const char *key, double limit)
{
    const auto it = json.find(key);
    if (it == json.end() || !it->is_number())
        throw FormatError(QStringLiteral("square: \"%1\" is not a number").arg(QLatin1String(key)));
    const double value = it->get<double>();
    if (!std::isfinite(value) || std::abs(value) > limit)
        throw FormatError(QStringLiteral("square: \"%1\" is out of range").arg(QLatin1String(key)));
    return value;
}

} // namespace

PointSquare PointSquare::fromJson(const nlohmann::json &json)
{
    if (!json.is_object())
        throw FormatError(QStringLiteral("square: not an object"));
    PointSquare square;
    square.latitude = readCoordinate(json, "latitude", 90);
    square.longitude = readCoordinate(json, "longitude", 180);
    // Only a non-null integer sets hasChatId, so a null "chat_id" reads like a missing one: chatId
    // stays 0 and hasChatId stays false.
    if (const auto it = json.find("chat_id"); it != json.end() && !it->is_null()) {
        if (!it->is_number_integer())
            throw FormatError(QStringLiteral("square: \"chat_id\" is not an integer"));
        square.chatId = it->get<std::int64_t>();
        square.hasChatId = true;
    }
    if (const auto it = json.find("chat_color"); it != json.end() && !it->is_null()) {
        if (!it->is_string())
            throw FormatError(QStringLiteral("square: \"chat_color\" is not a text"));
        square.chatColor = QString::fromStdString(it->get<std::string>());
    }
    if (const auto it = json.find("level"); it != json.end() && !it->is_null() && !it->is_number_integer())
        throw FormatError(QStringLiteral("square: \"level\" is not an integer"));
    if (const auto it = json.find("chat_name"); it != json.end() && !it->is_null() && !it->is_string())
        throw FormatError(QStringLiteral("square: \"chat_name\" is not a text"));
    return square;
}

} // namespace moxil
