#pragma once

// What the current user may do in one chat. The client only hides controls with it; the backend enforces
// every rule. Screens also build values of their own (a member who just joined, a banned or viewing user).

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace moxil {

struct ChatActions {
    // As the backend names it; the client itself uses "guest", "member", "banned" and "viewer".
    QString role = QStringLiteral("guest");
    bool canWrite = false;
    bool canJoin = true;
    bool isBanned = false;
    std::optional<QString> banReason;
    std::optional<QString> banExpires; // the ban's end as the backend wrote it, not parsed
    std::optional<std::int64_t> userId; // the current user
    bool canDeleteMessages = false;
    bool canPinMessages = false;
    bool canManageRoles = false;
    bool canManageTerritory = false;
    bool canCreateMapPoints = false;
    bool canBlockUsers = false;
    bool canRemoveUsers = false;
    bool canManageBanned = false;

    // For a reply that carries no actions: role "guest", may join, may not write, not banned, no rights.
    // Equal to fromJson of an empty object.
    static const ChatActions &guest();

    static ChatActions fromJson(const nlohmann::json &json);

    bool operator==(const ChatActions &) const = default;
};

size_t qHash(const ChatActions &actions, size_t seed = 0) noexcept;

} // namespace moxil
