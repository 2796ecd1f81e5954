#pragma once

// PointRepository over ApiDataSource: every member is one REST operation, results and failures unchanged.

#include "domain/repositories/point_repository.h"

#include <memory>

namespace moxil {

class ApiDataSource;

class PointRepositoryImpl final : public PointRepository {
public:
    explicit PointRepositoryImpl(std::shared_ptr<ApiDataSource> apiDataSource);

    QCoro::Task<QList<Point>> getPointsByChatId(QString chatId) override;

private:
    std::shared_ptr<ApiDataSource> m_api;
};

} // namespace moxil
