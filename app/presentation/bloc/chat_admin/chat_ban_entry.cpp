/*
 * Reads one entry of the ban list from JSON without throwing: a missing or wrongly typed field
 * becomes empty or false, and a non-object gives a default entry. Also formats a ban time in local
 * time for the list.
 */
#include "presentation/bloc/chat_admin/chat_ban_entry.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace moxil {

namespace {

std::optional<QString> textOf(const nlohmann::json &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// A person's "name", else "username"; empty texts count as missing.
std::optional<QString> personName(const nlohmann::json &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_object())
        return std::nullopt;
    for (const char *field : { "name", "username" }) {
        const std::optional<QString> value = textOf(*found, field);
        if (value && !value->isEmpty())
            return value;
    }
    return std::nullopt;
}

// Called by fromJson only after the object check. A numeric id is accepted whether integer or
// float; a string id gives nullopt.
std::optional<std::int64_t> idOf(const nlohmann::json &object)
{
    const auto found = object.find("user_id");
    if (found == object.end())
        return std::nullopt;
    if (found->is_number_integer())
        return found->get<std::int64_t>();
    if (found->is_number_float()) {
        const double value = found->get<double>();
        // Values at or past 9.2e18 in size would not fit an int64 after the cast, so they, NaN and
        // infinity count as missing; others are truncated, 12.9 giving 12.
        if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
            return std::nullopt;
        return static_cast<std::int64_t>(std::trunc(value));
    }
    return std::nullopt;
}

} // namespace

ChatBanEntry ChatBanEntry::fromJson(const nlohmann::json &json)
{
    ChatBanEntry entry;
    if (!json.is_object())
        return entry;
    entry.userId = idOf(json);
    entry.bannedUserName = personName(json, "banned_user");
    entry.bannedByName = personName(json, "banned_by_user");
    const auto permanent = json.find("is_permanent");
    // Only a JSON true makes the ban permanent; the string "true" or the number 1 does not.
    entry.isPermanent = permanent != json.end() && permanent->is_boolean() && permanent->get<bool>();
    entry.reason = textOf(json, "reason");
    entry.expiresAt = textOf(json, "expires_at");
    // A created_at that is not a string leaves createdAt at its default.
    if (const std::optional<QString> created = textOf(json, "created_at"))
        entry.createdAt = DateTime::parseIso(*created);
    return entry;
}

QString formatBanDate(const DateTime &at)
{
    // Printed as day.month.year hour:minute in the device's time zone, with day, month, hour and
    // minute padded to two digits: day 5 and minute 7 appear as 05 and 07.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(at.toMillis()).toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    return QStringLiteral("%1.%2.%3 %4:%5")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year())
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

} // namespace moxil
