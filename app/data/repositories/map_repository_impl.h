#pragma once

// MapRepository over ApiDataSource: every member is one REST operation, results and failures unchanged.

#include "domain/repositories/map_repository.h"

#include <memory>

namespace moxil {

class ApiDataSource;

class MapRepositoryImpl final : public MapRepository {
public:
    explicit MapRepositoryImpl(std::shared_ptr<ApiDataSource> apiDataSource);

    QCoro::Task<QList<Chat>> getChatsInBounds(GeoPoint northeast, GeoPoint southwest) override;
    QCoro::Task<QList<Point>> getPointsInBounds(GeoPoint northeast, GeoPoint southwest) override;

private:
    std::shared_ptr<ApiDataSource> m_api;
};

} // namespace moxil
