/*
 * Reads, writes and compares one chat membership. fromJson takes the embedded user and every
 * rights flag, but toJson writes only the five membership keys. operator== and qHash read one
 * shared field list that leaves out the user.
 */
#include "domain/entities/chat_member.h"

#include "core/utils/data_converters.h"
#include "core/utils/json_read.h"
#include "domain/entities/value_hash.h"

#include <nlohmann/json.hpp>

#include <tuple>

namespace moxil {

namespace {
// The user profile is left out, so the same membership with a different or missing profile still
// compares equal.
auto equalityFields(const ChatMember &m)
{
    return std::tie(m.id, m.chatId, m.userId, m.role, m.joinedAt, m.canDeleteMessages, m.canPinMessages,
                    m.canManageRoles, m.canCreateMapPoints, m.canBlockUsers, m.canRemoveUsers, m.canManageBanned);
}
} // namespace

ChatMember ChatMember::fromJson(const nlohmann::json &json)
{
    using namespace jsonread;
    ChatMember m;
    m.id = integer(json, "id");
    m.chatId = integer(json, "chat_id");
    m.userId = integer(json, "user_id");
    // A missing "role" means "member", matching the struct's default.
    m.role = text(json, "role", QStringLiteral("member"));
    m.joinedAt = parseDateTime(member(json, "joined_at"));
    m.user = optionalObject<User>(json, "user");
    m.canDeleteMessages = flag(json, "can_delete_messages", false);
    m.canPinMessages = flag(json, "can_pin_messages", false);
    m.canManageRoles = flag(json, "can_manage_roles", false);
    m.canCreateMapPoints = flag(json, "can_create_map_points", false);
    m.canBlockUsers = flag(json, "can_block_users", false);
    m.canRemoveUsers = flag(json, "can_remove_users", false);
    m.canManageBanned = flag(json, "can_manage_banned", false);
    return m;
}

// The rights flags are not written, so reading this output back gives every right false.
nlohmann::ordered_json ChatMember::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = id;
    json["chat_id"] = chatId;
    json["user_id"] = userId;
    json["role"] = jsonread::fromQString(role);
    json["joined_at"] = dateToJson(joinedAt);
    return json;
}

bool ChatMember::operator==(const ChatMember &other) const
{
    return equalityFields(*this) == equalityFields(other);
}

size_t qHash(const ChatMember &m, size_t seed)
{
    // The hash covers the same tuple as operator==, so members that compare equal also hash equal.
    return std::apply([seed](const auto &...fields) { return valuehash::combine(seed, fields...); },
                      equalityFields(m));
}

} // namespace moxil
