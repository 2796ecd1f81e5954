/*
 * Lists a chat's points by returning PointRepository::getPointsByChatId's task for the given chat
 * id unchanged.
 */
#include "domain/usecases/points_usecase.h"

namespace moxil {

PointsUsecase::PointsUsecase(std::shared_ptr<PointRepository> repository) : m_repository(std::move(repository)) {}

QCoro::Task<QList<Point>> PointsUsecase::getPointsByChatId(QString chatId)
{
    return m_repository->getPointsByChatId(std::move(chatId));
}

} // namespace moxil
