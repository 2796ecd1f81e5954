/*
 * Runs a search by passing the query to SearchRepository::search and returning its task unchanged.
 */
#include "domain/usecases/universal_search_usecase.h"

namespace moxil {

UniversalSearchUsecase::UniversalSearchUsecase(std::shared_ptr<SearchRepository> repository)
    : m_repository(std::move(repository))
{
}

QCoro::Task<SearchResultDto> UniversalSearchUsecase::call(QString query)
{
    return m_repository->search(std::move(query));
}

} // namespace moxil
