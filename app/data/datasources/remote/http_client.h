#pragma once

// The HTTP client under ApiDataSource: JSON requests over QNetworkAccessManager with what the bearer-token
// interceptors do built in.
//
// - Every request reads "jwt_token" from the secure store afresh and, when one is stored, carries
//   "Authorization: Bearer <token>". No copy of the token is kept in memory.
// - A request body is sent as JSON; the reply body is decoded as JSON (an empty body decodes to null, a body
//   that is not JSON to a JSON text).
// - A status outside 200-299 throws HttpError(status, decoded body); a 401 first deletes "jwt_token" and
//   waits for that, so the caller already finds no token, then reports it on UnauthorizedNotifier. A
//   connection failure throws HttpError without a status.
// - Redirects are followed within the same origin only, so the token never reaches another host; a
//   redirect elsewhere fails as its 3xx status.
// - No time-outs, no retries, no cache: the manager's defaults.

#include <QByteArray>
#include <QCoroTask>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace moxil {

struct HttpResponse {
    int statusCode = 0;
    nlohmann::json body; // null for an empty body
};

class HttpClient {
public:
    static constexpr const char *tokenKey = "jwt_token";

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // `method` is the HTTP verb ("GET", "POST", ...). A request in flight keeps the network manager alive
    // even when the client is destroyed meanwhile.
    QCoro::Task<HttpResponse> send(QByteArray method, QUrl url,
                                   std::optional<nlohmann::ordered_json> body = std::nullopt);
    // As send(), but with `token` instead of the stored one, and a 401 leaves the store and the notifier
    // alone: the token is no longer the stored one (a sign-out ending its session on the server after the
    // local clean-up).
    QCoro::Task<HttpResponse> sendWithToken(QString token, QByteArray method, QUrl url,
                                            std::optional<nlohmann::ordered_json> body = std::nullopt);

    // The decoding the client applies to every reply body.
    static nlohmann::json decodeBody(const QByteArray &bytes);

private:
    QCoro::Task<HttpResponse> perform(QByteArray method, QUrl url, std::optional<nlohmann::ordered_json> body,
                                      std::optional<QString> explicitToken);

    std::shared_ptr<QNetworkAccessManager> m_manager;
};

} // namespace moxil
