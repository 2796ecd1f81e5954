#pragma once

// The points of a chat.

#include "domain/repositories/point_repository.h"

#include <memory>

namespace moxil {

class PointsUsecase {
public:
    explicit PointsUsecase(std::shared_ptr<PointRepository> repository);

    QCoro::Task<QList<Point>> getPointsByChatId(QString chatId);

private:
    std::shared_ptr<PointRepository> m_repository;
};

} // namespace moxil
