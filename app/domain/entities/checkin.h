#pragma once

// A check-in of a user in a chat, optionally at a point. Unlike the other entities its JSON form uses
// camel-case ids ("userId", "chatId", "pointId"), and its reader takes those as the second choice so that a
// written check-in reads back.

#include "core/utils/date_time.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace moxil {

struct Checkin {
    std::int64_t id = 0;
    std::int64_t userId = 0;
    std::int64_t chatId = 0;
    std::optional<std::int64_t> pointId;
    double latitude = 0;
    double longitude = 0;
    std::optional<std::int64_t> rating;
    DateTime timestamp;

    static Checkin fromJson(const nlohmann::json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const Checkin &) const = default;
};

size_t qHash(const Checkin &checkin, size_t seed = 0) noexcept;

} // namespace moxil
