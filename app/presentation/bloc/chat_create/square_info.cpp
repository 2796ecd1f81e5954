/*
 * Parses the backend's square answer strictly, throwing FormatError on any shape it does not
 * expect, and works out where a chat on a square is placed. listFromAnswer validates the envelope
 * and hands each item to fromJson. centralSquare picks the square flagged central. chatLocationOf
 * averages that square's vertices and passes the mean to the square grid's centre function.
 */
#include "presentation/bloc/chat_create/square_info.h"

#include "core/utils/errors.h"
#include "domain/entities/square_grid.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace moxil {

namespace {

[[noreturn]] void malformed(const char *what)
{
    throw FormatError(QStringLiteral("Malformed square: %1").arg(QString::fromLatin1(what)));
}

double coordinate(const nlohmann::json &value)
{
    // nlohmann does not treat booleans as numbers, so a coordinate of true is rejected; NaN and
    // infinity are rejected next.
    if (!value.is_number())
        malformed("a coordinate is not a number");
    const double number = value.get<double>();
    if (!std::isfinite(number))
        malformed("a coordinate is not finite");
    return number;
}

} // namespace

SquareInfo SquareInfo::fromJson(const nlohmann::json &json)
{
    if (!json.is_object())
        malformed("not an object");
    const auto vertices = json.find("vertices");
    const auto occupied = json.find("occupied");
    const auto central = json.find("is_central");
    // All three keys are checked before any vertex is read, so a malformed answer throws before a
    // partial square is built.
    if (vertices == json.end() || !vertices->is_array())
        malformed("\"vertices\" is not a list");
    if (occupied == json.end() || !occupied->is_boolean())
        malformed("\"occupied\" is not a boolean");
    if (central == json.end() || !central->is_boolean())
        malformed("\"is_central\" is not a boolean");
    SquareInfo square;
    // An empty vertex list is accepted, and such a square has no centre.
    for (const nlohmann::json &pair : *vertices) {
        if (!pair.is_array() || pair.size() != 2)
            malformed("a vertex is not a [latitude, longitude] pair");
        square.vertices.append(GeoPoint { coordinate(pair[0]), coordinate(pair[1]) });
    }
    square.occupied = occupied->get<bool>();
    square.isCentral = central->get<bool>();
    return square;
}

QList<SquareInfo> SquareInfo::listFromAnswer(const nlohmann::json &data)
{
    if (!data.is_object())
        throw FormatError(QStringLiteral("Invalid response format"));
    const auto squares = data.find("squares");
    if (squares == data.end() || !squares->is_array())
        throw FormatError(QStringLiteral("Invalid response format"));
    // An empty list is an error with its own message rather than an empty result.
    if (squares->empty())
        throw FormatError(QStringLiteral("No squares in the answer"));
    QList<SquareInfo> result;
    for (const nlohmann::json &item : *squares)
        result.append(fromJson(item));
    return result;
}

std::optional<GeoPoint> SquareInfo::centre() const
{
    if (vertices.isEmpty())
        return std::nullopt;
    double lat = 0;
    double lng = 0;
    for (const GeoPoint &vertex : vertices) {
        lat += vertex.latitude;
        lng += vertex.longitude;
    }
    // This is the plain mean of the vertices: (0,0), (0,2), (2,2) and (2,0) give (1,1).
    return GeoPoint { lat / vertices.size(), lng / vertices.size() };
}

std::optional<SquareInfo> centralSquare(const QList<SquareInfo> &squares)
{
    for (const SquareInfo &square : squares) {
        if (square.isCentral)
            return square;
    }
    // When no square is flagged central, the first square is used; only an empty list gives
    // nothing.
    if (squares.isEmpty())
        return std::nullopt;
    return squares.first();
}

std::optional<GeoPoint> chatLocationOf(const SquareInfo &square)
{
    const std::optional<GeoPoint> mean = square.centre();
    if (!mean)
        return std::nullopt;
    try {
        return squaregrid::squareCentre(*mean);
    } catch (const RangeError &) {
        return std::nullopt;
    }
}

} // namespace moxil
