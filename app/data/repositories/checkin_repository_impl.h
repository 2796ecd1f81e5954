#pragma once

// CheckinRepository over ApiDataSource: every member is one REST operation, results and failures unchanged.

#include "domain/repositories/checkin_repository.h"

#include <memory>

namespace moxil {

class ApiDataSource;

class CheckinRepositoryImpl final : public CheckinRepository {
public:
    explicit CheckinRepositoryImpl(std::shared_ptr<ApiDataSource> apiDataSource);

    QCoro::Task<CheckinResult> createCheckin(QString chatId, bool notifyChat, std::optional<QString> pointId, double latitude, double longitude) override;
    QCoro::Task<CheckinResult> getDailyCheckinCount() override;

private:
    std::shared_ptr<ApiDataSource> m_api;
};

} // namespace moxil
