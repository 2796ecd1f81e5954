/*
 * Implements PointRepository with one call that fetches a chat's points by its id through
 * ApiDataSource and returns that task unchanged.
 */
#include "data/repositories/point_repository_impl.h"

#include "data/datasources/remote/api_data_source.h"

namespace moxil {

PointRepositoryImpl::PointRepositoryImpl(std::shared_ptr<ApiDataSource> apiDataSource) : m_api(std::move(apiDataSource)) {}

QCoro::Task<QList<Point>> PointRepositoryImpl::getPointsByChatId(QString chatId)
{
    return m_api->getPointsByChatId(std::move(chatId));
}

} // namespace moxil
