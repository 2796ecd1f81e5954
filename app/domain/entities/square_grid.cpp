#include "domain/entities/square_grid.h"

#include "core/utils/errors.h"

#include <cmath>

namespace moxil::squaregrid {

namespace {
// v * 100 carries the binary error of v: 40.71 * 100 is 4071.0000000000005. A product within boundaryTolerance
// of an integer n is that boundary itself (cell n, the cell below it); anything else is ceil as usual.
double cellOf(double value)
{
    const double scaled = value * 100;
    const double nearest = std::round(scaled);
    return std::fabs(scaled - nearest) < boundaryTolerance ? nearest : std::ceil(scaled);
}
} // namespace

std::int64_t cellIndex(double value)
{
    const double k = cellOf(value);
    // Coordinates are degrees; anything else would not fit the index.
    if (!std::isfinite(k) || std::fabs(k) > 1e15)
        throw RangeError(QStringLiteral("Coordinate out of range: %1").arg(value));
    return std::int64_t(k);
}

double cellCentre(double value)
{
    // Kept in doubles so a coordinate that is not a number yields a centre that matches nothing.
    return cellOf(value) / 100 - halfCell;
}

GeoPoint squareCentre(const GeoPoint &position)
{
    return {cellCentre(position.latitude), cellCentre(position.longitude)};
}

SquareOutline squareOutline(const GeoPoint &centre)
{
    return {{centre.latitude - halfCell, centre.longitude - halfCell},
            {centre.latitude + halfCell, centre.longitude + halfCell}};
}

namespace {
// Differences are compared in nano-degrees: in binary 55.756 - 55.755 comes out just below 0.001, and two
// positions written 0.001 apart must still count as apart.
bool closerThanTolerance(double a, double b)
{
    return std::round(std::fabs(a - b) * 1e9) < std::round(sameSquareTolerance * 1e9);
}
} // namespace

bool sameCentre(const GeoPoint &a, const GeoPoint &b)
{
    return closerThanTolerance(a.latitude, b.latitude) && closerThanTolerance(a.longitude, b.longitude);
}

bool sameSquare(const GeoPoint &a, const GeoPoint &b)
{
    return sameCentre(squareCentre(a), squareCentre(b));
}

} // namespace moxil::squaregrid
