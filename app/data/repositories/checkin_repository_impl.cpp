/*
 * Implements CheckinRepository by returning ApiDataSource's task for each call, so results and
 * errors pass through exactly as the data source produces them.
 */
#include "data/repositories/checkin_repository_impl.h"

#include "data/datasources/remote/api_data_source.h"

namespace moxil {

CheckinRepositoryImpl::CheckinRepositoryImpl(std::shared_ptr<ApiDataSource> apiDataSource) : m_api(std::move(apiDataSource)) {}

// pointId stays optional all the way down to the data source.
QCoro::Task<CheckinResult> CheckinRepositoryImpl::createCheckin(QString chatId, bool notifyChat, std::optional<QString> pointId, double latitude, double longitude)
{
    return m_api->createCheckin(std::move(chatId), notifyChat, std::move(pointId), latitude, longitude);
}

QCoro::Task<CheckinResult> CheckinRepositoryImpl::getDailyCheckinCount()
{
    return m_api->getDailyCheckinCount();
}

} // namespace moxil
