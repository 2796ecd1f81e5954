#pragma once

// One movement of the Tolven balance. Read only: it has no JSON writer.

#include "core/utils/date_time.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>

namespace moxil {

struct WalletTransaction {
    std::int64_t id = 0;
    std::int64_t userId = 0;
    std::int64_t amount = 0; // Tolvens moved
    QString type;
    QString description;
    DateTime timestamp;
    std::optional<std::int64_t> relatedEntityId;

    // "timestamp" must be ISO-8601 text (kept as parsed). Throws TypeError or FormatError.
    static WalletTransaction fromJson(const nlohmann::json &json);

    bool operator==(const WalletTransaction &) const = default;
};

size_t qHash(const WalletTransaction &transaction, size_t seed = 0);

} // namespace moxil
