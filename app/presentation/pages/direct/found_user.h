#pragma once

// One person found by the user search, read leniently from the backend's map: every key may be missing.

#include <QColor>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>

namespace moxil {

class AppLocalizations;

struct FoundUser {
    std::optional<std::int64_t> id;
    std::optional<QString> username;
    std::optional<QString> name;
    std::optional<QString> avatarEmoji;
    std::optional<QString> avatarColor;

    static FoundUser fromJson(const nlohmann::json &json);
};

// "name" when present and not empty; else "@username" when there is a username; else "User".
QString foundUserTitle(const FoundUser &user, const AppLocalizations &l10n);
// "@username" only when both the username and the name are present (also an empty name); else empty.
QString foundUserSubtitle(const FoundUser &user);
// The avatar colour; `primary` when the text is missing or empty, and also when it cannot be read.
QColor foundUserColor(const FoundUser &user, const QColor &primary);

} // namespace moxil
