#pragma once

// One square of an availability answer for a new chat: its corners, whether a chat owns it, and whether it
// holds the tapped point. "vertices", "occupied" and "is_central" are required; a coordinate may be any JSON
// number (integer or real). A square of any other shape fails the whole answer with FormatError.

#include "domain/entities/geo_point.h"

#include <QList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace moxil {

struct SquareInfo {
    QList<GeoPoint> vertices;
    bool occupied = false;
    bool isCentral = false;

    static SquareInfo fromJson(const nlohmann::json &json);
    // The answer's "squares" list; throws FormatError when it is missing, empty or holds a bad square.
    static QList<SquareInfo> listFromAnswer(const nlohmann::json &data);

    // The mean of the vertices; absent without vertices.
    std::optional<GeoPoint> centre() const;

    bool operator==(const SquareInfo &) const = default;
};

// The square marked central, else the first; absent for an empty list.
std::optional<SquareInfo> centralSquare(const QList<SquareInfo> &squares);

// Where the new chat stands: the mean of the square's vertices taken to its grid cell's centre, so floating
// noise of the sum never moves it into another cell. Absent without vertices or off the grid.
std::optional<GeoPoint> chatLocationOf(const SquareInfo &square);

} // namespace moxil
