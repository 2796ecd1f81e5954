#pragma once

// The fixed world grid of 0.01-degree squares that chats own as territory. On each axis a value v lies in
// cell k = ceil(v * 100): an exact multiple of 0.01 stays in the cell below it. A cell's centre is
// k / 100 - 0.005 and its outline the centre +- 0.005. The backend works with the same double arithmetic, so
// the grid is computed exactly this way rather than with decimal rounding.

#include "domain/entities/geo_point.h"

#include <cstdint>

namespace moxil::squaregrid {

inline constexpr double cellSize = 0.01;
inline constexpr double halfCell = 0.005;
// Two centres closer than this on both axes name the same square; it absorbs floating-point noise.
inline constexpr double sameSquareTolerance = 0.001;

struct SquareOutline {
    GeoPoint southWest;
    GeoPoint northEast;

    bool operator==(const SquareOutline &) const = default;
};

// Throws RangeError for a value that is not a finite coordinate.
std::int64_t cellIndex(double value);
// The centre on one axis of the cell that holds `value`.
double cellCentre(double value);
// The centre of the square that holds `position`.
GeoPoint squareCentre(const GeoPoint &position);
// The outline of the square whose centre is `centre`: the centre +- 0.005 on both axes.
SquareOutline squareOutline(const GeoPoint &centre);
// Whether two centres differ by less than 0.001 degree on both axes.
bool sameCentre(const GeoPoint &a, const GeoPoint &b);
// Whether two positions (square centres as the backend sends them, taps, event positions) lie in the same
// square: each is taken to its own cell centre first.
bool sameSquare(const GeoPoint &a, const GeoPoint &b);

} // namespace moxil::squaregrid
