#pragma once

// A place on the map that belongs to a chat: its look, contacts, tags, monthly fee and renewal state, the
// owning chat's look and the current user's favourite state. The cache keeps a point in its JSON form; the
// renewal figures, the chat's look and the favourite state are not part of that form and come back empty.

#include "core/utils/date_time.h"
#include "domain/entities/point_contact.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace moxil {

struct Point {
    std::int64_t id = 0;
    QString name;
    QString description;
    QString category = QStringLiteral("custom");
    std::optional<QString> imageUrl;
    double latitude = 0;
    double longitude = 0;
    std::int64_t chatId = 0;
    std::int64_t ownerId = 0;
    std::optional<QString> username; // the point's own address name
    double rating = 0;
    std::int64_t checkinCount = 0;
    QList<PointContact> contacts;
    DateTime createdAt;
    std::optional<DateTime> expiresAt;
    QString emoji = QStringLiteral("\U0001F4CD");
    QString color = QStringLiteral("#FF5722");
    std::optional<QString> phone;
    std::optional<QString> website;
    std::optional<QString> workingHours;
    bool autoRenew = false;
    std::int64_t monthlyCost = 1; // Tolvens per month
    std::optional<std::int64_t> renewalCost;
    std::optional<std::int64_t> daysUntilDeletion;
    DateTime placedAt;
    std::optional<QString> chatName;
    std::optional<QString> chatIcon;
    std::optional<QString> chatColor;
    std::optional<QString> chatUsername;
    QString status = QStringLiteral("active");
    QStringList tags;
    bool isFavorited = false;
    std::int64_t favoritesCount = 0;

    static Point fromJson(const nlohmann::json &json);
    // 25 keys; the renewal figures, the chat's look and the favourite state are left out.
    nlohmann::ordered_json toJson() const;

    // The same point with its favourite state replaced, after the backend confirmed the change.
    Point copyWith(std::optional<bool> isFavorited, std::optional<std::int64_t> favoritesCount) const;

    bool operator==(const Point &) const = default;
};

size_t qHash(const Point &point, size_t seed = 0) noexcept;

} // namespace moxil
