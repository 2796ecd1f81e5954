#pragma once

// What a check-in and the daily check-in count report: the check-in itself (only after making one) and the
// day's counters as the backend sent them, with the defaults for counters it left out.

#include "domain/entities/checkin.h"

#include <cstdint>
#include <optional>

namespace moxil {

struct CheckinResult {
    std::optional<Checkin> checkin; // absent for the daily count
    std::int64_t dailyCount = 0;
    std::int64_t remainingFree = 5;
    std::int64_t dailyFreeLimit = 5;

    bool operator==(const CheckinResult &) const = default;
};

} // namespace moxil
