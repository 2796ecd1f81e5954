#pragma once

// An in-app notification. Read only (no JSON writer) and without value equality: the notifications list
// tells entries apart by `id`.

#include "core/utils/date_time.h"

#include <QString>
#include <QStringView>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>

namespace moxil {

enum class NotificationType {
    squareAttack,
    squareCaptured,
    squareLost,
    squareDefended,
    checkinAtPoint,
    dailyCheckinCount,
    pointExpiringWeek,
    pointExpiringDay,
    pointExpiringToday,
    tolvenInviteReward,
    commissionEarned,
    replyInChat,
    reputationIncreased,
    reputationCanPoints,
    reputationCannotSend,
    tempBanned,
    permBanned,
    messageReported,
    reportConfirmed,
    chatAbsorbed,
    unknown, // a kind this client does not know, or none at all
};

// The wire name compared exactly, letter case included; anything else is `unknown`.
NotificationType notificationTypeFromString(QStringView wireName);

struct AppNotification {
    std::int64_t id = 0;
    NotificationType type = NotificationType::unknown;
    bool isRead = false;
    DateTime createdAt;
    std::optional<std::int64_t> chatId;
    std::optional<QString> chatName;
    std::optional<QString> messageId;
    std::optional<std::int64_t> pointId;
    std::optional<QString> pointName;
    std::optional<std::int64_t> amount;
    std::optional<std::int64_t> count;
    std::optional<std::int64_t> daysLeft;
    std::optional<std::int64_t> reputationScore;
    std::optional<QString> actorName;
    std::optional<DateTime> banUntil;
    std::optional<std::int64_t> reportId;
    std::optional<QString> messagePreview;
    std::optional<std::int64_t> newChatId;
    std::optional<QString> newChatName;

    // The read copy: every field kept, `isRead` true.
    AppNotification copyWith() const;

    // "created_at" (and "ban_until" when present) must be ISO-8601 text; fractions beyond microseconds are
    // cut. Throws TypeError or FormatError.
    static AppNotification fromJson(const nlohmann::json &json);
};

} // namespace moxil
