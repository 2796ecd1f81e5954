#pragma once

// One square as a chat's territory map sees it: its centre, level, owner, outline, the backend's flags and
// dates. Compared by identity (no value equality). What a square is (own, neighbouring, attackable, under
// attack, immune) comes only from the backend's flags; the client derives just which actions to offer.

#include "core/utils/date_time.h"

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>

namespace moxil {

struct TerritorySquare {
    std::optional<QString> id;
    double latitude = 0; // the square's centre
    double longitude = 0;
    std::int64_t level = 1;
    std::optional<QString> chatId; // the owning chat, none for a free square
    std::optional<QString> chatName;
    std::optional<QString> chatColor;
    std::optional<QString> chatIcon;
    QList<QList<double>> vertices; // [latitude, longitude] pairs
    bool isOwned = false;
    bool isAdjacent = false;
    bool isAttackable = false;
    bool isUnderAttack = false;
    std::optional<DateTime> activeAttackExpiresAt;
    std::optional<DateTime> attackImmunityUntil;
    std::optional<DateTime> lastCheckin;
    std::int64_t checkinCount = 0;

    // Throws FormatError/TypeError when a key holds a value of the wrong kind or the centre is missing.
    static TerritorySquare fromJson(const nlohmann::json &json);
    // The square that means "nothing selected": latitude and longitude 0, nothing else set.
    static TerritorySquare placeholder();
    bool isPlaceholder() const { return latitude == 0 && longitude == 0; }

    // Both computed against the current time on every call.
    bool hasActiveImmunity() const;
    bool canAdd() const;
};

} // namespace moxil
