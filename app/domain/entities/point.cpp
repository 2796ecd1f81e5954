/*
 * Reads a point from backend or cache JSON, writes the cache form, copies it with a new favourite
 * state and hashes it. The reader takes most fields by snake-case key, with fallbacks equal to the
 * struct's initialisers. It reads the chat's look from a nested "chat" object and keeps tags of
 * any type. The writer emits 25 keys and leaves out the renewal figures, the chat's look and the
 * favourite state. A point read back from it has those empty or at their defaults, so it no longer
 * equals the original when they were set.
 */
#include "domain/entities/point.h"

#include "core/utils/data_converters.h"
#include "core/utils/json_read.h"
#include "domain/entities/value_hash.h"

#include <nlohmann/json.hpp>

namespace moxil {

namespace {

// The point reader's own date rule; it reads exactly like parseDateTime.
DateTime parseDate(const nlohmann::json &value)
{
    return parseDateTime(value);
}

// Tags arrive as texts, but numbers and other values are kept by their text form rather than refused.
QStringList readTags(const nlohmann::json &json)
{
    const nlohmann::json &value = jsonread::member(json, "tags");
    QStringList tags;
    // Null or a missing key gives no tags; any other value that is not a list raises a TypeError.
    if (value.is_null())
        return tags;
    if (!value.is_array())
        jsonread::typeError("tags", "list", value);
    for (const nlohmann::json &element : value)
        tags.append(element.is_string() ? jsonread::toQString(element) : QString::fromStdString(element.dump()));
    return tags;
}

nlohmann::json optionalDate(const std::optional<DateTime> &date)
{
    // An absent date is written as null, which the reader's expires_at check turns back into an
    // empty one.
    return date ? nlohmann::json(dateToJson(*date)) : nlohmann::json();
}

} // namespace

Point Point::fromJson(const nlohmann::json &json)
{
    using namespace jsonread;
    Point p;
    p.id = integer(json, "id");
    p.name = text(json, "name");
    p.description = text(json, "description");
    p.category = text(json, "category", QStringLiteral("custom"));
    p.imageUrl = optionalText(json, "image_url");
    p.latitude = real(json, "latitude");
    p.longitude = real(json, "longitude");
    p.chatId = integer(json, "chat_id");
    p.ownerId = integer(json, "owner_id");
    p.username = optionalText(json, "username");
    p.rating = real(json, "rating", 0.0);
    p.checkinCount = integer(json, "checkin_count", 0);
    p.contacts = list<PointContact>(json, "contacts");
    p.createdAt = parseDate(member(json, "created_at"));
    // Only a non-null expiry is parsed; null or missing leaves it empty.
    const Json &expiresAt = member(json, "expires_at");
    if (!expiresAt.is_null())
        p.expiresAt = parseDate(expiresAt);
    p.emoji = text(json, "emoji", QStringLiteral("\U0001F4CD"));
    p.color = text(json, "color", QStringLiteral("#FF5722"));
    p.phone = optionalText(json, "phone");
    p.website = optionalText(json, "website");
    p.workingHours = optionalText(json, "working_hours");
    p.autoRenew = flag(json, "auto_renew", false);
    p.monthlyCost = integer(json, "monthly_cost", 1);
    // The renewal figures stay empty when absent; toJson does not write them.
    p.renewalCost = optionalInteger(json, "renewal_cost");
    p.daysUntilDeletion = optionalInteger(json, "days_until_deletion");
    p.placedAt = parseDate(member(json, "placed_at"));
    const Json &chat = member(json, "chat");
    // Without a chat object the four chat fields stay empty; a value of another type raises a
    // TypeError before any of them is read.
    if (!chat.is_null()) {
        if (!chat.is_object())
            typeError("chat", "object", chat);
        // The chat's look comes only from here, and toJson writes none of it, so a cached point
        // keeps these empty.
        p.chatName = optionalText(chat, "name");
        p.chatIcon = optionalText(chat, "icon");
        p.chatColor = optionalText(chat, "color");
        p.chatUsername = optionalText(chat, "username");
    }
    p.status = text(json, "status", QStringLiteral("active"));
    p.tags = readTags(json);
    p.isFavorited = flag(json, "is_favorited", false);
    p.favoritesCount = integer(json, "favorites_count", 0);
    return p;
}

nlohmann::ordered_json Point::toJson() const
{
    using namespace jsonread;
    // Tags are always written as texts, so they read back unchanged.
    Json tagList = Json::array();
    for (const QString &tag : tags)
        tagList.push_back(fromQString(tag));

    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = id;
    json["name"] = fromQString(name);
    json["description"] = fromQString(description);
    json["category"] = fromQString(category);
    json["image_url"] = fromOptional(imageUrl);
    json["latitude"] = latitude;
    json["longitude"] = longitude;
    json["chat_id"] = chatId;
    json["owner_id"] = ownerId;
    json["username"] = fromOptional(username);
    json["rating"] = rating;
    json["checkin_count"] = checkinCount;
    json["contacts"] = writeList(contacts);
    json["created_at"] = dateToJson(createdAt);
    json["expires_at"] = optionalDate(expiresAt);
    json["emoji"] = fromQString(emoji);
    json["color"] = fromQString(color);
    json["phone"] = fromOptional(phone);
    json["website"] = fromOptional(website);
    json["working_hours"] = fromOptional(workingHours);
    json["auto_renew"] = autoRenew;
    json["monthly_cost"] = monthlyCost;
    json["placed_at"] = dateToJson(placedAt);
    json["status"] = fromQString(status);
    json["tags"] = std::move(tagList);
    return json;
}

// An absent argument keeps its field: copyWith(true, std::nullopt) changes only the flag.
Point Point::copyWith(std::optional<bool> isFavorited, std::optional<std::int64_t> favoritesCount) const
{
    Point copy = *this;
    if (isFavorited)
        copy.isFavorited = *isFavorited;
    if (favoritesCount)
        copy.favoritesCount = *favoritesCount;
    return copy;
}

size_t qHash(const Point &p, size_t seed) noexcept
{
    // Same fields as the equality, in its order.
    seed = valuehash::combine(seed, p.id, p.name, p.description, p.category, p.imageUrl, p.latitude, p.longitude,
                              p.chatId, p.ownerId, p.username, p.rating, p.checkinCount, p.contacts, p.createdAt,
                              p.expiresAt, p.emoji, p.color, p.phone, p.website, p.workingHours);
    // The first combine's result seeds the second, so together they fold in all 33 fields.
    return valuehash::combine(seed, p.autoRenew, p.monthlyCost, p.renewalCost, p.daysUntilDeletion, p.placedAt,
                              p.status, p.tags, p.chatName, p.chatIcon, p.chatColor, p.chatUsername, p.isFavorited,
                              p.favoritesCount);
}

} // namespace moxil
