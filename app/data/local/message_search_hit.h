#pragma once

// One cached message found by LocalDatabase::searchMessages, with what the cache knows of its chat. Chat
// fields are absent when the chat itself is not cached.

#include <QString>

#include <cstdint>
#include <optional>

namespace moxil {

struct MessageSearchHit {
    QString messageId;
    QString chatId;
    QString content;
    std::optional<QString> chatName;
    std::optional<QString> chatColor;
    std::optional<QString> chatIcon;
    std::optional<std::int64_t> chatType;
    // Epoch milliseconds as stored; absent when the stored value is not an integer.
    std::optional<std::int64_t> sentAtMs;

    bool operator==(const MessageSearchHit &) const = default;
};

} // namespace moxil
