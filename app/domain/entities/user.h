#pragma once

// The account and public profile of a user. The JSON form is both the profile update body and the stored
// "cached_user"; it leaves out the balance, so a user read back from it has balance 0.

#include "core/utils/date_time.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>

namespace moxil {

struct User {
    std::int64_t id = 0;
    QString email;
    std::optional<QString> name;
    std::optional<QString> avatarUrl;
    std::optional<QString> avatarEmoji;
    std::optional<QString> avatarColor;
    std::optional<QString> bio;
    std::optional<QString> status;
    std::optional<QString> username;
    std::int64_t reputationScore = 100;
    std::int64_t trustLevel = 3;
    QStringList badges;
    bool isVerified = false;
    bool isLocal = false;
    bool emailVerified = false;
    std::optional<DateTime> lastViolation;
    DateTime createdAt;
    DateTime updatedAt;
    std::int64_t balance = 0; // Tolvens; never written back
    QString language = QStringLiteral("en");

    // The profile editor's fields; a given value replaces its field, an absent one keeps it.
    struct Changes {
        std::optional<QString> name = std::nullopt;
        std::optional<QString> avatarEmoji = std::nullopt;
        std::optional<QString> avatarColor = std::nullopt;
        std::optional<QString> bio = std::nullopt;
        std::optional<QString> language = std::nullopt;
    };
    User copyWith(const Changes &changes) const;

    // Throws TypeError on a wrongly typed field and ConversionError/FormatError on a missing or bad date.
    static User fromJson(const nlohmann::json &json);
    // 19 keys; dates as ISO-8601 text, absent values as null, no "balance".
    nlohmann::ordered_json toJson() const;

    bool operator==(const User &) const = default;
};

size_t qHash(const User &user, size_t seed = 0);

} // namespace moxil
