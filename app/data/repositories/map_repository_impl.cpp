/*
 * Implements MapRepository by forwarding both bounding-box queries, one for chats and one for
 * points, to ApiDataSource.
 */
#include "data/repositories/map_repository_impl.h"

#include "data/datasources/remote/api_data_source.h"

namespace moxil {

MapRepositoryImpl::MapRepositoryImpl(std::shared_ptr<ApiDataSource> apiDataSource) : m_api(std::move(apiDataSource)) {}

QCoro::Task<QList<Chat>> MapRepositoryImpl::getChatsInBounds(GeoPoint northeast, GeoPoint southwest)
{
    // The two corners are passed by value, northeast first and then southwest.
    return m_api->getChatsInBounds(northeast, southwest);
}

QCoro::Task<QList<Point>> MapRepositoryImpl::getPointsInBounds(GeoPoint northeast, GeoPoint southwest)
{
    return m_api->getPointsInBounds(northeast, southwest);
}

} // namespace moxil
