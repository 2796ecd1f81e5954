#pragma once

// The points of a chat.

#include "domain/entities/point.h"

#include <QCoroTask>
#include <QList>
#include <QString>


namespace moxil {

class PointRepository {
public:
    virtual ~PointRepository() = default;

    virtual QCoro::Task<QList<Point>> getPointsByChatId(QString chatId) = 0;
};

} // namespace moxil
