#pragma once

// The answer of the universal search: at most ten hits of each kind, in the backend's order. The hits are
// plain values for one list on one screen; they have no value equality.

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

namespace moxil {

struct ChatHit {
    std::int64_t id = 0;
    QString name;
    QString username;

    static ChatHit fromJson(const nlohmann::json &json);
};

struct UserHit {
    QString username;
    std::int64_t reputationScore = 0;
    std::int64_t id = 0;

    static UserHit fromJson(const nlohmann::json &json);
};

struct PointHit {
    std::int64_t id = 0;
    QString name;
    QString description;
    double lat = 0;
    double lon = 0;

    static PointHit fromJson(const nlohmann::json &json);
};

struct SearchResultDto {
    static constexpr int maxHitsPerKind = 10;

    QList<ChatHit> chats;
    QList<UserHit> users;
    QList<PointHit> points;

    // Reads "chats", "users" and "points"; elements after the tenth of each are not read at all.
    static SearchResultDto fromJson(const nlohmann::json &json);
};

} // namespace moxil
