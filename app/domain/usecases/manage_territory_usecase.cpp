/*
 * Reads a chat's territory and changes its squares through the ChatRepository in m_repository. The
 * read returns the repository's task directly; the three changes are coroutines that await the
 * repository, return nothing, and let any failure of the awaited task propagate to the caller.
 */
#include "domain/usecases/manage_territory_usecase.h"

namespace moxil {

ManageTerritoryUsecase::ManageTerritoryUsecase(std::shared_ptr<ChatRepository> repository)
    : m_repository(std::move(repository))
{
}

QCoro::Task<nlohmann::json> ManageTerritoryUsecase::getTerritoryData(QString chatKey)
{
    return m_repository->getTerritoryData(std::move(chatKey));
}

QCoro::Task<void> ManageTerritoryUsecase::addSquare(QString chatKey, double latitude, double longitude)
{
    // The local copy keeps the repository alive in the coroutine frame even if this use case is
    // destroyed while suspended.
    const auto repository = m_repository;
    co_await repository->addSquare(std::move(chatKey), latitude, longitude);
}

QCoro::Task<void> ManageTerritoryUsecase::upgradeSquare(QString chatKey, QString squareId)
{
    const auto repository = m_repository;
    co_await repository->upgradeSquare(std::move(chatKey), std::move(squareId));
}

QCoro::Task<void> ManageTerritoryUsecase::attackSquare(QString chatKey, QString squareId)
{
    const auto repository = m_repository;
    co_await repository->attackSquare(std::move(chatKey), std::move(squareId));
}

} // namespace moxil
