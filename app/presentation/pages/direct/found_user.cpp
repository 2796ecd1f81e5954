/*
 * Parses one user search hit from JSON without throwing on missing or wrongly typed keys, and
 * derives the title, subtitle and avatar colour that the search list draws.
 */
#include "presentation/pages/direct/found_user.h"

#include "core/utils/color_utils.h"
#include "generated/l10n/app_localizations.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace moxil {

namespace {

// A missing key or a non-string value gives nullopt; an empty string stays present as an empty
// text.
std::optional<QString> textAt(const nlohmann::json &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

FoundUser FoundUser::fromJson(const nlohmann::json &json)
{
    FoundUser user;
    // A value that is not an object yields a user with every field empty.
    if (!json.is_object())
        return user;
    const auto id = json.find("id");
    if (id != json.end()) {
        // The id is taken from an integer, a finite float truncated toward zero (42.9 gives 42),
        // or a string read as a whole number ("42" gives 42, "4x" leaves the id empty).
        if (id->is_number_integer())
            user.id = id->get<std::int64_t>();
        else if (id->is_number_float() && std::isfinite(id->get<double>()))
            user.id = std::int64_t(id->get<double>());
        else if (id->is_string()) {
            bool ok = false;
            const qint64 value = QString::fromStdString(id->get<std::string>()).toLongLong(&ok);
            if (ok)
                user.id = value;
        }
    }
    user.username = textAt(json, "username");
    user.name = textAt(json, "name");
    user.avatarEmoji = textAt(json, "avatar_emoji");
    user.avatarColor = textAt(json, "avatar_color");
    return user;
}

QString foundUserTitle(const FoundUser &user, const AppLocalizations &l10n)
{
    if (user.name && !user.name->isEmpty())
        return *user.name;
    if (user.username)
        return QStringLiteral("@") + *user.username;
    return l10n.userFallbackName();
}

QString foundUserSubtitle(const FoundUser &user)
{
    if (user.username && user.name)
        return QStringLiteral("@") + *user.username;
    return QString();
}

QColor foundUserColor(const FoundUser &user, const QColor &primary)
{
    if (!user.avatarColor || user.avatarColor->isEmpty())
        return primary;
    return hexToColorOr(*user.avatarColor, primary);
}

} // namespace moxil
