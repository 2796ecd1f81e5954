#include "data/repositories/search_repository_impl.h"

#include "core/utils/errors.h"
#include "core/utils/later_deleter.h"
#include "core/utils/live_replies.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace moxil {

SearchRepositoryImpl::SearchRepositoryImpl(std::shared_ptr<ApiDataSource> apiDataSource,
                                           std::shared_ptr<QNetworkAccessManager> network)
    : m_api(std::move(apiDataSource)),
      // Released from the event loop: the last search holding it ends inside its reply's `finished`.
      m_network(network ? std::move(network)
                        : std::shared_ptr<QNetworkAccessManager>(new QNetworkAccessManager, LaterDeleter()))
{
}

QCoro::Task<SearchResultDto> SearchRepositoryImpl::search(QString query)
{
    try {
        co_return co_await searchOrThrow(std::move(query));
    } catch (const std::exception &) {
        // The search is a convenience beside the local results: a failure simply finds nothing.
        co_return SearchResultDto{};
    }
}

QCoro::Task<SearchResultDto> SearchRepositoryImpl::searchOrThrow(QString query)
{
    if (query.size() < 2) // UTF-16 code units, the query as typed
        co_return SearchResultDto{};

    // Both kept alive across the suspensions: the chats list may drop the repository meanwhile.
    const auto api = m_api;
    const auto network = m_network;
    const std::optional<QString> token = co_await api->getToken();

    QNetworkRequest request(
        ApiDataSource::url(QStringLiteral("/search"), {{QStringLiteral("q"), query}, {QStringLiteral("type"), QStringLiteral("all")}}));
    // As in the REST client: the token never follows a redirect to another origin, and a silent server
    // does not keep the search pending.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(int(HttpClient::defaultTransferTimeout.count()));
    request.setRawHeader("Accept", "application/json");
    if (token)
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());

    // Released from the event loop: this coroutine ends inside the reply's `finished`.
    const std::unique_ptr<QNetworkReply, LaterDeleter> reply(network->get(request));
    const LiveReply live(reply.get());
    co_await qCoro(reply.get()).waitForFinished();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw HttpError(reply->errorString(), std::nullopt);
    const nlohmann::json body = HttpClient::decodeBody(reply->readAll());
    if (status.toInt() < 200 || status.toInt() > 299 || reply->error() != QNetworkReply::NoError)
        throw HttpError(QStringLiteral("HTTP %1: %2").arg(status.toInt()).arg(reply->errorString()), status.toInt(), body);
    if (!body.is_object())
        throw FormatError(QStringLiteral("The search answer is not an object"));
    co_return SearchResultDto::fromJson(body);
}

} // namespace moxil
