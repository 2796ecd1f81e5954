#pragma once

// The sender's profile as a message carries it. It has no JSON writer: the cache keeps its own form.

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>

namespace moxil {

struct MessageSender {
    std::int64_t id = 0;
    std::optional<QString> name;
    std::optional<QString> username;
    std::optional<QString> avatarUrl;
    std::optional<QString> avatarEmoji;
    std::optional<QString> avatarColor;
    std::optional<QString> bio;
    std::int64_t reputationScore = 100;
    std::int64_t trustLevel = 3;
    bool isVerified = false;
    bool isLocal = false;

    static MessageSender fromJson(const nlohmann::json &json);

    bool operator==(const MessageSender &) const = default;
};

size_t qHash(const MessageSender &sender, size_t seed = 0);

} // namespace moxil
