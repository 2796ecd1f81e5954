#pragma once

// The chats list's search over chats, users and points.

#include "domain/repositories/search_repository.h"

#include <memory>

namespace moxil {

class UniversalSearchUsecase {
public:
    explicit UniversalSearchUsecase(std::shared_ptr<SearchRepository> repository);

    QCoro::Task<SearchResultDto> call(QString query);

private:
    std::shared_ptr<SearchRepository> m_repository;
};

} // namespace moxil
