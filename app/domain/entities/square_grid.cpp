#include "domain/entities/square_grid.h"

#include "core/utils/errors.h"

#include <cmath>

namespace moxil::squaregrid {

std::int64_t cellIndex(double value)
{
    const double k = std::ceil(value * 100);
    // Coordinates are degrees; anything else would not fit the index.
    if (!std::isfinite(k) || std::fabs(k) > 1e15)
        throw RangeError(QStringLiteral("Coordinate out of range: %1").arg(value));
    return std::int64_t(k);
}

double cellCentre(double value)
{
    // Kept in doubles so a coordinate that is not a number yields a centre that matches nothing.
    return std::ceil(value * 100) / 100 - halfCell;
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

bool sameCentre(const GeoPoint &a, const GeoPoint &b)
{
    return std::fabs(a.latitude - b.latitude) < sameSquareTolerance
        && std::fabs(a.longitude - b.longitude) < sameSquareTolerance;
}

bool sameSquare(const GeoPoint &a, const GeoPoint &b)
{
    return sameCentre(squareCentre(a), squareCentre(b));
}

} // namespace moxil::squaregrid
