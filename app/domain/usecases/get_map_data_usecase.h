#pragma once

// What the main map shows inside a rectangle: the chats, then the points.

#include "domain/repositories/map_repository.h"

#include <memory>

namespace moxil {

struct MapData {
    QList<Chat> chats;
    QList<Point> points;
};

class GetMapDataUsecase {
public:
    explicit GetMapDataUsecase(std::shared_ptr<MapRepository> repository);

    // One request after the other; a failure of the chats request ends the call before the points are asked
    // for, and a failure of either gives no partial result.
    QCoro::Task<MapData> execute(GeoPoint northeast, GeoPoint southwest);

private:
    std::shared_ptr<MapRepository> m_repository;
};

} // namespace moxil
