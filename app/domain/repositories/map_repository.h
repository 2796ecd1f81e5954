#pragma once

// The chats and points inside a map rectangle, north-east corner first.

#include "domain/entities/chat.h"
#include "domain/entities/geo_point.h"
#include "domain/entities/point.h"

#include <QCoroTask>
#include <QList>
#include <QString>


namespace moxil {

class MapRepository {
public:
    virtual ~MapRepository() = default;

    virtual QCoro::Task<QList<Chat>> getChatsInBounds(GeoPoint northeast, GeoPoint southwest) = 0;
    virtual QCoro::Task<QList<Point>> getPointsInBounds(GeoPoint northeast, GeoPoint southwest) = 0;
};

} // namespace moxil
