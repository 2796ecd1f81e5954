/*
 * Writes a point as a JSON object with its two coordinates, formats it as text and hashes it.
 */
#include "domain/entities/geo_point.h"

#include <QHashFunctions>
#include <QLocale>

#include <nlohmann/json.hpp>

namespace moxil {

nlohmann::ordered_json GeoPoint::toMap() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["latitude"] = latitude;
    json["longitude"] = longitude;
    return json;
}

nlohmann::ordered_json GeoPoint::toJson() const
{
    return toMap();
}

QString GeoPoint::toString() const
{
    return QStringLiteral("GeoPoint(latitude: %1, longitude: %2)")
        .arg(QString::number(latitude, 'g', QLocale::FloatingPointShortest),
             QString::number(longitude, 'g', QLocale::FloatingPointShortest));
}

size_t qHash(const GeoPoint &point, size_t seed) noexcept
{
    // Both hashes use the same seed, so swapped coordinates collide: (1, 2) and (2, 1) hash alike.
    return ::qHash(point.latitude, seed) ^ ::qHash(point.longitude, seed);
}

} // namespace moxil
