#pragma once

// A reward event at a point: a bank of Tolvens shared out to participants who scan its QR code. The client
// only reads events; it never writes one back.

#include "core/utils/date_time.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>

namespace moxil {

struct Event {
    std::int64_t id = 0;
    QString title;
    QString description;
    std::int64_t pointId = 0;
    std::int64_t creatorId = 0;
    std::int64_t rewardPerParticipant = 0; // Tolvens
    std::int64_t maxParticipants = 0;
    std::int64_t bankBalance = 0; // Tolvens left in the bank
    std::int64_t participantsCount = 0;
    QStringList participants;
    DateTime createdAt;
    DateTime startsAt;
    DateTime endsAt;
    QString status = QStringLiteral("upcoming");
    bool isChatMember = false; // the current user belongs to the point's chat
    bool hasParticipated = false;

    static Event fromJson(const nlohmann::json &json);

    bool operator==(const Event &) const = default;
};

size_t qHash(const Event &event, size_t seed = 0) noexcept;

} // namespace moxil
