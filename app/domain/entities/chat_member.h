#pragma once

// One member of a chat with role and rights. The embedded user profile is extra information for display:
// it takes no part in equality, and the JSON form keeps only the membership itself.

#include "core/utils/date_time.h"
#include "domain/entities/user.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace moxil {

struct ChatMember {
    std::int64_t id = 0;
    std::int64_t chatId = 0;
    std::int64_t userId = 0;
    QString role = QStringLiteral("member");
    DateTime joinedAt;
    std::optional<User> user;
    bool canDeleteMessages = false;
    bool canPinMessages = false;
    bool canManageRoles = false;
    bool canCreateMapPoints = false;
    bool canBlockUsers = false;
    bool canRemoveUsers = false;
    bool canManageBanned = false;

    static ChatMember fromJson(const nlohmann::json &json);
    // "id", "chat_id", "user_id", "role", "joined_at".
    nlohmann::ordered_json toJson() const;

    bool operator==(const ChatMember &other) const;
};

size_t qHash(const ChatMember &member, size_t seed = 0);

} // namespace moxil
