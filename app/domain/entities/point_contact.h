#pragma once

// One contact entry of a point (a phone, a messenger handle, a link). The same object is the contact list
// of the point-creation request.

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>

namespace moxil {

struct PointContact {
    QString type;
    QString value;
    QString label;

    static PointContact fromJson(const nlohmann::json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const PointContact &) const = default;
};

size_t qHash(const PointContact &contact, size_t seed = 0) noexcept;

} // namespace moxil
