#pragma once

// One emoji reaction of one user on a message.

#include "core/utils/date_time.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace moxil {

struct MessageReaction {
    QString messageId;
    QString userId; // whatever the backend sent, as text ("null" when it sent none)
    QString emoji;
    DateTime createdAt;

    static MessageReaction fromJson(const nlohmann::json &json);
    // "message_id", "user_id", "emoji", "created_at" (epoch milliseconds).
    nlohmann::ordered_json toJson() const;

    bool operator==(const MessageReaction &) const = default;
};

size_t qHash(const MessageReaction &reaction, size_t seed = 0);

} // namespace moxil
