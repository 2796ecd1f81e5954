/*
 * Converts a Chat between backend JSON and the cache's stored form, and answers equality, hashing,
 * draft and activity-time questions. fromJson fills defaults for absent keys and picks the message
 * lifetime from the chat type. toJson writes a fixed key set. operator== and qHash read one shared
 * field list, so chats that compare equal also hash alike.
 */
#include "domain/entities/chat.h"

#include "core/utils/data_converters.h"
#include "core/utils/json_read.h"
#include "domain/entities/value_hash.h"

#include <nlohmann/json.hpp>

#include <tuple>

namespace moxil {

namespace {

// These two defaults apply only when the reply has no "message_ttl_days".
constexpr std::int64_t directChatTtlDays = 30;
constexpr std::int64_t defaultTtlDays = 1;

// Both operator== and qHash expand this tuple. A field added to Chat only counts for equality and
// hashing once it is listed here. memberCount, pinnedMessages and messageTtlDays are left out on
// purpose.
auto equalityFields(const Chat &c)
{
    return std::tie(c.id, c.name, c.description, c.icon, c.color, c.level, c.type, c.ownerId, c.username, c.address,
                    c.unreadCount, c.lastMessage, c.owner, c.squares, c.polygon, c.holes, c.createdAt, c.updatedAt,
                    c.allowPoints, c.allowMessages, c.pointCreationFee, c.background, c.notificationsEnabled,
                    c.autobanEnabled, c.peer, c.draftText, c.draftUpdatedAt, c.lastMessageAt);
}

// A null or absent key gives an empty list. Otherwise the rings are read, with the key passed
// along to the reader.
QList<Ring> readOutline(const nlohmann::json &json, const char *key)
{
    const nlohmann::json &value = jsonread::member(json, key);
    return value.is_null() ? QList<Ring>() : outline::readRings(value, key);
}

} // namespace

Chat Chat::fromJson(const nlohmann::json &json)
{
    using namespace jsonread;
    Chat c;
    c.id = integer(json, "id");
    c.name = text(json, "name");
    c.description = optionalText(json, "description");
    c.icon = text(json, "icon", QStringLiteral("chat"));
    c.color = text(json, "color", QStringLiteral("#007AFF"));
    c.level = integer(json, "level", 1);
    // The type must be read before the lifetime, which depends on it. For example, a type 4 reply
    // without "message_ttl_days" gets 30 days, while a type 0 reply gets 1.
    c.type = integer(json, "type", mapType);
    c.ownerId = integer(json, "owner_id");
    // A given lifetime always wins, 0 and negative values included.
    c.messageTtlDays = optionalTruncated(json, "message_ttl_days")
                           .value_or(c.type == directType ? directChatTtlDays : defaultTtlDays);
    c.username = optionalText(json, "username");
    c.address = optionalText(json, "address");
    c.unreadCount = integer(json, "unread_count", 0);
    c.lastMessage = optionalText(json, "last_message");
    // owner and peer are read here, but toJson does not write them, so a chat loaded from the
    // cache has neither.
    c.owner = optionalObject<User>(json, "owner");
    c.squares = list<ChatSquare>(json, "squares");
    c.polygon = readOutline(json, "polygon");
    c.holes = readOutline(json, "holes");
    c.memberCount = integer(json, "member_count", 0);
    c.pinnedMessages = list<Message>(json, "pinned_messages");
    c.createdAt = parseDateTime(member(json, "created_at"));
    c.updatedAt = parseDateTime(member(json, "updated_at"));
    c.allowPoints = flag(json, "allow_points", true);
    c.allowMessages = flag(json, "allow_messages", true);
    c.pointCreationFee = integer(json, "point_creation_fee", 0);
    c.background = integer(json, "background", 0);
    c.notificationsEnabled = flag(json, "notifications_enabled", true);
    c.autobanEnabled = flag(json, "autoban_enabled", false);
    c.peer = optionalObject<ChatPeer>(json, "peer");
    return c;
}

// The draft, lastMessageAt, owner and peer are not written. The cache keeps the draft separately
// and restores it with copyWith.
nlohmann::ordered_json Chat::toJson() const
{
    using namespace jsonread;
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = id;
    json["name"] = fromQString(name);
    // An absent optional is written as null, so each key is always present.
    json["description"] = fromOptional(description);
    json["icon"] = fromQString(icon);
    json["color"] = fromQString(color);
    json["level"] = level;
    json["type"] = type;
    json["owner_id"] = ownerId;
    json["username"] = fromOptional(username);
    json["address"] = fromOptional(address);
    json["unread_count"] = unreadCount;
    json["last_message"] = fromOptional(lastMessage);
    json["squares"] = writeList(squares);
    json["polygon"] = outline::writeRings(polygon);
    json["holes"] = outline::writeRings(holes);
    json["member_count"] = memberCount;
    json["pinned_messages"] = writeList(pinnedMessages);
    json["created_at"] = dateToJson(createdAt);
    json["updated_at"] = dateToJson(updatedAt);
    json["allow_points"] = allowPoints;
    json["allow_messages"] = allowMessages;
    json["point_creation_fee"] = pointCreationFee;
    json["background"] = background;
    json["notifications_enabled"] = notificationsEnabled;
    json["autoban_enabled"] = autobanEnabled;
    json["message_ttl_days"] = messageTtlDays;
    return json;
}

// Only the two draft fields are replaced, and passing nullopt clears them.
Chat Chat::copyWith(std::optional<QString> draftText, std::optional<DateTime> draftUpdatedAt) const
{
    Chat copy = *this;
    copy.draftText = std::move(draftText);
    copy.draftUpdatedAt = draftUpdatedAt;
    return copy;
}

// The comparison uses micros, and ties keep the earlier pick. For example, with updatedAt 10:00,
// lastMessageAt 10:05 and draft 10:03, the result is 10:05.
DateTime Chat::lastActivityAt() const
{
    DateTime latest = updatedAt;
    if (lastMessageAt && lastMessageAt->micros() > latest.micros())
        latest = *lastMessageAt;
    if (draftUpdatedAt && draftUpdatedAt->micros() > latest.micros())
        latest = *draftUpdatedAt;
    return latest;
}

bool Chat::hasDraft() const
{
    // An absent draft or one such as "  \n" counts as no draft.
    return draftText && !draftText->trimmed().isEmpty();
}

bool Chat::operator==(const Chat &other) const
{
    return equalityFields(*this) == equalityFields(other);
}

size_t qHash(const Chat &c, size_t seed)
{
    // std::apply spreads the tuple into combine, so the hash covers exactly the equality fields,
    // in the same order.
    return std::apply([seed](const auto &...fields) { return valuehash::combine(seed, fields...); },
                      equalityFields(c));
}

} // namespace moxil
