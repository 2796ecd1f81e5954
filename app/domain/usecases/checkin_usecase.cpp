/*
 * Checks in and reads the day's check-in count, each call handed straight to the CheckinRepository
 * that the constructor takes and keeps.
 */
#include "domain/usecases/checkin_usecase.h"

namespace moxil {

CheckinUsecase::CheckinUsecase(std::shared_ptr<CheckinRepository> repository) : m_repository(std::move(repository)) {}

QCoro::Task<CheckinResult> CheckinUsecase::performCheckin(QString chatId, bool notifyChat, double latitude,
                                                          double longitude)
{
    // nullopt fills the repository's slot between notifyChat and the coordinates.
    return m_repository->createCheckin(std::move(chatId), notifyChat, std::nullopt, latitude, longitude);
}

QCoro::Task<CheckinResult> CheckinUsecase::getDailyCheckinCount()
{
    return m_repository->getDailyCheckinCount();
}

} // namespace moxil
