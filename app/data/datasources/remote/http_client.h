#pragma once

// The HTTP client under ApiDataSource: JSON requests over QNetworkAccessManager with what the bearer-token
// interceptors do built in.
//
// - Every request reads "jwt_token" from the secure store afresh and, when one is stored, carries
//   "Authorization: Bearer <token>". No copy of the token is kept in memory.
// - A request body is sent as JSON; the reply body is decoded as JSON (an empty body decodes to null, a body
//   that is not JSON to a JSON text; see reply_body.h for nesting and damaged text). A body nested too deep,
//   or larger than maxReplyBytes() (64 MiB unless set), fails the request with FormatError, whatever its status.
// - A status outside 200-299 throws HttpError(status, decoded body); a 401 first deletes "jwt_token" when it
//   still holds the token the request carried and waits for that, so the caller already finds no token, then
//   reports it on UnauthorizedNotifier. A token stored meanwhile stays, and nothing is reported. A connection
//   failure throws HttpError without a status.
// - Redirects are followed within the same origin only, so the token never reaches another host; a
//   redirect elsewhere fails as its 3xx status.
// - A request that moves no byte for transferTimeout() (30 s unless set) fails as HttpError without a status.
// - Methods other than GET, HEAD, PUT, DELETE and OPTIONS reach the server at most once: Qt's silent re-send
//   after a connection closed before any reply byte is refused, so the call fails instead. No request is sent
//   again once its answer began (RequestUpload): an answer that ends by closing the connection succeeds, once.
// - No retries, no cache.

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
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

    // How long a request may go without any byte moving before it fails.
    static constexpr std::chrono::milliseconds defaultTransferTimeout{30000};

    // `holder` names what the client works for, so that a client still alive when the application stops can be
    // told by name (httpClientHolders()).
    explicit HttpClient(QString holder = {});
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

    // A reply body larger than this fails the request with FormatError as soon as that shows (Content-Length
    // or the bytes received). MOXIL_MAX_REPLY_BYTES (a byte count) overrides the default for the process.
    static constexpr qint64 defaultMaxReplyBytes = qint64(64) * 1024 * 1024;
    static constexpr const char *maxReplyBytesVariable = "MOXIL_MAX_REPLY_BYTES";
    // Applies to requests started afterwards.
    void setMaxReplyBytes(qint64 bytes) { m_maxReplyBytes = bytes; }
    qint64 maxReplyBytes() const { return m_maxReplyBytes; }

    // Applies to requests started afterwards.
    void setTransferTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds transferTimeout() const { return m_transferTimeout; }

    // The decoding the client applies to every reply body (reply_body.h): nesting limited, damaged text
    // read as U+FFFD. Throws FormatError for a body nested too deep.
    static nlohmann::json decodeBody(const QByteArray &bytes);

private:
    QCoro::Task<HttpResponse> perform(QByteArray method, QUrl url, std::optional<nlohmann::ordered_json> body,
                                      std::optional<QString> explicitToken);

    std::shared_ptr<QNetworkAccessManager> m_manager;
    std::shared_ptr<QNetworkAccessManager> m_onceManager; // requests sent at most once
    std::chrono::milliseconds m_transferTimeout = defaultTransferTimeout;
    qint64 m_maxReplyBytes = configuredMaxReplyBytes();

    static qint64 configuredMaxReplyBytes();
};

} // namespace moxil
