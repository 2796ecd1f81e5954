#pragma once

// One territory square of a chat: its centre on the square grid, its level and the outline the backend
// drew for it. A square without "vertices" has no outline at all, which is not the same as an empty one.

#include "core/utils/date_time.h"
#include "domain/entities/outline.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace moxil {

struct ChatSquare {
    std::int64_t id = 0;
    double latitude = 0; // the square's centre
    double longitude = 0;
    std::int64_t level = 1;
    std::optional<std::int64_t> chatId; // the owning chat
    DateTime createdAt;
    std::optional<DateTime> lastCheckin;
    std::optional<Ring> vertices;

    static ChatSquare fromJson(const nlohmann::json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const ChatSquare &) const = default;
};

size_t qHash(const ChatSquare &square, size_t seed = 0) noexcept;

} // namespace moxil
