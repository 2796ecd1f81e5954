#include "domain/usecases/get_map_data_usecase.h"

namespace moxil {

GetMapDataUsecase::GetMapDataUsecase(std::shared_ptr<MapRepository> repository) : m_repository(std::move(repository))
{
}

QCoro::Task<MapData> GetMapDataUsecase::execute(GeoPoint northeast, GeoPoint southwest)
{
    const auto repository = m_repository; // the use case may be gone when the chats arrive
    MapData data;
    data.chats = co_await repository->getChatsInBounds(northeast, southwest);
    data.points = co_await repository->getPointsInBounds(northeast, southwest);
    co_return data;
}

} // namespace moxil
