#pragma once

// A group or direct chat with its settings, counters, territory and the local unsent draft.
//
// Equality leaves out the member count, the pinned messages and the message lifetime: they change without
// the chat list needing a redraw. The JSON form (also the cache's stored form) leaves out the owner, the peer
// and the draft; the cache puts the draft back with copyWith.

#include "core/utils/date_time.h"
#include "domain/entities/chat_peer.h"
#include "domain/entities/chat_square.h"
#include "domain/entities/message.h"
#include "domain/entities/outline.h"
#include "domain/entities/user.h"

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace moxil {

struct Chat {
    static constexpr std::int64_t directType = 4; // a one-to-one chat
    static constexpr std::int64_t mapType = 0;    // a chat created on the map

    std::int64_t id = 0;
    QString name;
    std::optional<QString> description;
    QString icon = QStringLiteral("chat");
    QString color = QStringLiteral("#007AFF");
    std::int64_t level = 1;
    std::int64_t type = mapType;
    std::int64_t ownerId = 0;
    // Days a message lives; without a value from the backend 30 for a direct chat, else 1.
    std::int64_t messageTtlDays = 1;
    std::optional<QString> username;
    std::optional<QString> address;
    std::int64_t unreadCount = 0;
    std::optional<QString> lastMessage; // preview of the newest message
    std::optional<User> owner;
    QList<ChatSquare> squares;
    QList<Ring> polygon; // the territory outline
    QList<Ring> holes;   // rings cut out of the outline
    std::int64_t memberCount = 0;
    QList<Message> pinnedMessages;
    DateTime createdAt;
    DateTime updatedAt;
    bool allowPoints = true;
    bool allowMessages = true;
    std::int64_t pointCreationFee = 0; // Tolvens for a new point in this chat
    std::int64_t background = 0;       // number of the background picture
    bool notificationsEnabled = true;
    bool autobanEnabled = false;
    std::optional<ChatPeer> peer; // the other user of a direct chat
    std::optional<QString> draftText; // local only
    std::optional<DateTime> draftUpdatedAt;
    // Local only: the newest message the cache saw arrive, when it is later than the chat's own update time
    // (messages that arrived live do not change the chat the backend sent).
    std::optional<DateTime> lastMessageAt;

    static Chat fromJson(const nlohmann::json &json);
    // 26 keys, "message_ttl_days" last; absent values as null.
    nlohmann::ordered_json toJson() const;

    // The same chat with the draft set to the given values (an absent value clears it).
    Chat copyWith(std::optional<QString> draftText, std::optional<DateTime> draftUpdatedAt) const;

    // The latest of the last update, the newest message seen and the draft's time, so a fresh message or draft
    // lifts the chat in the list.
    DateTime lastActivityAt() const;
    // A draft of blanks and line breaks is no draft.
    bool hasDraft() const;

    bool operator==(const Chat &other) const;
};

size_t qHash(const Chat &chat, size_t seed = 0);

} // namespace moxil
