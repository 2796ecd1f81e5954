#include "data/datasources/remote/http_client.h"

#include "core/utils/errors.h"
#include "data/datasources/remote/unauthorized_notifier.h"
#include "platform/secure_store.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace moxil {

HttpClient::HttpClient() : m_manager(std::make_shared<QNetworkAccessManager>()) {}

HttpClient::~HttpClient() = default;

nlohmann::json HttpClient::decodeBody(const QByteArray &bytes)
{
    if (bytes.trimmed().isEmpty())
        return nullptr;
    nlohmann::json decoded = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (decoded.is_discarded())
        return QString::fromUtf8(bytes).toStdString();
    return decoded;
}

QCoro::Task<HttpResponse> HttpClient::send(QByteArray method, QUrl url, std::optional<nlohmann::ordered_json> body)
{
    return perform(std::move(method), std::move(url), std::move(body), std::nullopt);
}

QCoro::Task<HttpResponse> HttpClient::sendWithToken(QString token, QByteArray method, QUrl url,
                                                    std::optional<nlohmann::ordered_json> body)
{
    return perform(std::move(method), std::move(url), std::move(body), std::move(token));
}

QCoro::Task<HttpResponse> HttpClient::perform(QByteArray method, QUrl url, std::optional<nlohmann::ordered_json> body,
                                              std::optional<QString> explicitToken)
{
    // Copied before the first suspension: after it this object may be gone.
    const std::shared_ptr<QNetworkAccessManager> manager = m_manager;
    const std::shared_ptr<SecureStore> store = SecureStore::instance();

    QNetworkRequest request(url);
    // The bearer token must never follow a redirect to another origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    std::optional<QString> token = explicitToken;
    if (!explicitToken)
        token = co_await store->read(QString::fromLatin1(tokenKey));
    if (token)
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());

    QByteArray payload;
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        payload = QByteArray::fromStdString(body->dump());
    }

    std::unique_ptr<QNetworkReply> reply(manager->sendCustomRequest(request, method, payload));
    co_await reply.get();

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QString target = QStringLiteral("%1 %2").arg(QString::fromLatin1(method), url.path());
    if (!statusAttribute.isValid())
        throw HttpError(QStringLiteral("%1: connection failed: %2").arg(target, reply->errorString()), std::nullopt);

    const int status = statusAttribute.toInt();
    const bool success = status >= 200 && status <= 299;
    // A success status with a transport error means the reply broke off midway: no usable answer.
    if (success && reply->error() != QNetworkReply::NoError)
        throw HttpError(QStringLiteral("%1: connection failed: %2").arg(target, reply->errorString()), std::nullopt);

    nlohmann::json decoded = decodeBody(reply->readAll());
    if (!success) {
        if (status == 401 && !explicitToken) {
            co_await store->remove(QString::fromLatin1(tokenKey));
            emit UnauthorizedNotifier::instance().unauthorized();
        }
        throw HttpError(QStringLiteral("%1: the server answered with status %2").arg(target).arg(status), status,
                        std::move(decoded));
    }
    co_return HttpResponse{status, std::move(decoded)};
}

} // namespace moxil
