#pragma once

// The universal search. It sends its one request over a network manager of its own, not through the REST
// client: only the stored token is borrowed, and a 401 here leaves that token in place. Any failure gives
// the empty result, which the chats list shows as "nothing found".

#include "domain/repositories/search_repository.h"

#include <memory>

class QNetworkAccessManager;

namespace moxil {

class ApiDataSource;

class SearchRepositoryImpl final : public SearchRepository {
public:
    // Without a manager the repository makes its own.
    explicit SearchRepositoryImpl(std::shared_ptr<ApiDataSource> apiDataSource,
                                  std::shared_ptr<QNetworkAccessManager> network = nullptr);

    // GET "/search" with "q" and "type" "all"; the reply body (no "data" envelope) read as the result.
    QCoro::Task<SearchResultDto> search(QString query) override;
    // The same request, but a failure (no answer, a status outside 2xx, a body that is not an object)
    // reaches the caller as HttpError or FormatError, for screens that tell a failure from nothing found.
    QCoro::Task<SearchResultDto> searchOrThrow(QString query);

private:
    std::shared_ptr<ApiDataSource> m_api;
    std::shared_ptr<QNetworkAccessManager> m_network;
};

} // namespace moxil
