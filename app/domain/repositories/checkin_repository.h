/*
 * Abstract source of check-ins. One call records a check-in for a chat at a position, with a
 * notifyChat flag and an optional point id. Another reads the day's check-in counters. Both return
 * a CheckinResult.
 */
#pragma once

// Check-ins and the day's check-in counters.

#include "domain/entities/checkin_result.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace moxil {

class CheckinRepository {
public:
    virtual ~CheckinRepository() = default;

    virtual QCoro::Task<CheckinResult> createCheckin(QString chatId, bool notifyChat, std::optional<QString> pointId, double latitude, double longitude) = 0;
    virtual QCoro::Task<CheckinResult> getDailyCheckinCount() = 0;
};

} // namespace moxil
