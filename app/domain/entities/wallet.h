#pragma once

// The Tolven balance of the signed-in user.

#include "core/utils/date_time.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

namespace moxil {

struct Wallet {
    std::int64_t userId = 0;
    std::int64_t balance = 0; // Tolvens
    DateTime updatedAt;

    // A copy with a new balance, user and time kept.
    Wallet copyWith(std::int64_t newBalance) const;

    // "updated_at" must be ISO-8601 text (kept as parsed). Throws TypeError or FormatError.
    static Wallet fromJson(const nlohmann::json &json);
    // "user_id", "balance", "updated_at" (epoch milliseconds, which fromJson does not take back).
    nlohmann::ordered_json toJson() const;

    bool operator==(const Wallet &) const = default;
};

size_t qHash(const Wallet &wallet, size_t seed = 0);

} // namespace moxil
