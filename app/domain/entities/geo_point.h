#pragma once

// Latitude and longitude in degrees. Map bounds travel as a south-west and a north-east GeoPoint.
// There is no reader: positions come from the map, the location service and the entities' own fields.

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>

namespace moxil {

struct GeoPoint {
    double latitude = 0;
    double longitude = 0;

    // "latitude" and "longitude" as reals; toJson gives the same object.
    nlohmann::ordered_json toMap() const;
    nlohmann::ordered_json toJson() const;
    // "GeoPoint(latitude: 55.75, longitude: 37.61)", each number in its shortest exact form.
    QString toString() const;

    // Compared as reals, so a coordinate that is not a number never equals anything.
    bool operator==(const GeoPoint &) const = default;
};

// The exclusive or of the two coordinates' hashes.
size_t qHash(const GeoPoint &point, size_t seed = 0) noexcept;

} // namespace moxil
