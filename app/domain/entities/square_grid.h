#pragma once

// The fixed world grid of 0.01-degree squares that chats own as territory. On each axis a value v lies in
// cell k = ceil(v * 100): a multiple of 0.01 stays in the cell below it. A cell's centre is k / 100 - 0.005
// and its outline the centre +- 0.005. Written decimals are not exact in binary (40.71 * 100 is
// 4071.0000000000005), so a product within 1e-7 of an integer counts as that integer: 40.71 is the upper edge
// of cell 4071, not inside cell 4072. Every screen takes its cells from here.

#include "domain/entities/geo_point.h"

#include <cstdint>

namespace moxil::squaregrid {

inline constexpr double cellSize = 0.01;
inline constexpr double halfCell = 0.005;
// How close v * 100 must come to an integer to count as lying on that cell boundary (about 1 mm).
inline constexpr double boundaryTolerance = 1e-7;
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
