#pragma once

// One entry of a chat's ban list as the backend sends it. Every field is optional and read leniently: an
// entry of the wrong shape still shows, with what could be read. An entry without a user id cannot be
// lifted (there is nobody to name in the request).

#include "core/utils/date_time.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>

namespace moxil {

struct ChatBanEntry {
    std::optional<std::int64_t> userId; // integer or real (truncated); absent when missing or not a number
    std::optional<QString> bannedUserName; // "banned_user": its "name", else its "username"
    std::optional<QString> bannedByName; // "banned_by_user": likewise
    bool isPermanent = false;
    std::optional<QString> reason;
    std::optional<QString> expiresAt; // shown exactly as sent
    std::optional<DateTime> createdAt; // absent when missing or unreadable

    static ChatBanEntry fromJson(const nlohmann::json &json);

    bool canUnban() const { return userId.has_value(); }

    bool operator==(const ChatBanEntry &) const = default;
};

// "DD.MM.YYYY HH:MM" in local time (year unpadded).
QString formatBanDate(const DateTime &at);

} // namespace moxil
