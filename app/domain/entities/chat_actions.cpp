/*
 * Reads the current user's rights in one chat from JSON and hashes them. Each absent key falls
 * back to the default the struct itself declares, which lets guest() be a plain
 * default-constructed value.
 */
#include "domain/entities/chat_actions.h"

#include "core/utils/json_read.h"
#include "domain/entities/value_hash.h"

#include <nlohmann/json.hpp>

namespace moxil {

// The object is built once on first call and returned by reference for the rest of the program.
const ChatActions &ChatActions::guest()
{
    // The member defaults are exactly the guest's.
    static const ChatActions actions;
    return actions;
}

ChatActions ChatActions::fromJson(const nlohmann::json &json)
{
    using namespace jsonread;
    ChatActions a;
    // Each fallback here must match the member initializer, or fromJson of an empty object would
    // stop being equal to guest().
    a.role = text(json, "role", QStringLiteral("guest"));
    a.canWrite = flag(json, "can_write", false);
    a.canJoin = flag(json, "can_join", true);
    a.isBanned = flag(json, "is_banned", false);
    a.banReason = optionalText(json, "ban_reason");
    a.banExpires = optionalText(json, "ban_expires");
    // A missing "user_id" stays unset rather than becoming 0.
    a.userId = optionalInteger(json, "user_id");
    a.canDeleteMessages = flag(json, "can_delete_messages", false);
    a.canPinMessages = flag(json, "can_pin_messages", false);
    a.canManageRoles = flag(json, "can_manage_roles", false);
    a.canManageTerritory = flag(json, "can_manage_territory", false);
    a.canCreateMapPoints = flag(json, "can_create_map_points", false);
    a.canBlockUsers = flag(json, "can_block_users", false);
    a.canRemoveUsers = flag(json, "can_remove_users", false);
    a.canManageBanned = flag(json, "can_manage_banned", false);
    return a;
}

// This must list the same members as the defaulted ==. A new member left out here would still hash
// consistently, but it would collide more often.
size_t qHash(const ChatActions &a, size_t seed) noexcept
{
    return valuehash::combine(seed, a.role, a.canWrite, a.canJoin, a.isBanned, a.banReason, a.banExpires, a.userId,
                              a.canDeleteMessages, a.canPinMessages, a.canManageRoles, a.canManageTerritory,
                              a.canCreateMapPoints, a.canBlockUsers, a.canRemoveUsers, a.canManageBanned);
}

} // namespace moxil
