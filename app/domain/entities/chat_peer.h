#pragma once

// The other user of a direct chat, as the chat reply embeds it. Read only: the chat's JSON form (and so the
// cache) does not keep it.

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace moxil {

struct ChatPeer {
    std::int64_t id = 0;
    std::optional<QString> username;
    std::optional<QString> name;
    std::optional<QString> avatarEmoji;
    std::optional<QString> avatarColor;
    std::optional<QString> avatarUrl;
    std::optional<QString> bio;
    std::int64_t reputationScore = 0;

    static ChatPeer fromJson(const nlohmann::json &json);

    bool operator==(const ChatPeer &) const = default;
};

size_t qHash(const ChatPeer &peer, size_t seed = 0) noexcept;

} // namespace moxil
