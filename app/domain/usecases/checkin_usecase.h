#pragma once

// Checking in at a chat's place, and the day's check-in counters.

#include "domain/repositories/checkin_repository.h"

#include <memory>

namespace moxil {

class CheckinUsecase {
public:
    explicit CheckinUsecase(std::shared_ptr<CheckinRepository> repository);

    // A check-in for the chat and the position alone: it never names a point.
    QCoro::Task<CheckinResult> performCheckin(QString chatId, bool notifyChat, double latitude, double longitude);
    QCoro::Task<CheckinResult> getDailyCheckinCount();

private:
    std::shared_ptr<CheckinRepository> m_repository;
};

} // namespace moxil
