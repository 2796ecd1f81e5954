#include "data/datasources/remote/http_client.h"

#include "core/utils/errors.h"
#include "core/utils/later_deleter.h"
#include "core/utils/live_replies.h"
#include "core/utils/scoped_count.h"
#include "data/datasources/remote/reply_body.h"
#include "data/datasources/remote/reply_size_limit.h"
#include "data/datasources/remote/request_upload.h"
#include "data/datasources/remote/requests_in_flight.h"
#include "data/datasources/remote/unauthorized_notifier.h"
#include "platform/secure_store.h"

#include <QCoroNetworkReply>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>

namespace moxil {

namespace {

// Methods a server may receive twice with the same effect; every other one is sent at most once.
bool isIdempotent(const QByteArray &method)
{
    static const QByteArray idempotent[] = {"GET", "HEAD", "PUT", "DELETE", "OPTIONS"};
    return std::find(std::begin(idempotent), std::end(idempotent), method.toUpper()) != std::end(idempotent);
}

// The last request holding a manager ends inside its reply's `finished`; deleted there, the manager would take
// the reply with it while Qt is still inside the reply's signal.
std::shared_ptr<QNetworkAccessManager> newManager()
{
    return std::shared_ptr<QNetworkAccessManager>(new QNetworkAccessManager, LaterDeleter());
}

// An answer without Content-Length or chunks ends with its connection, so once it began it is whole when Qt
// reports the close; Qt may then try the request once more, which the body refuses (request_upload.h). The refusal
// is all that went wrong.
bool endedByItsConnection(const QNetworkReply &reply)
{
    return reply.error() == QNetworkReply::ContentReSendError && !reply.hasRawHeader("Content-Length")
        && !reply.rawHeader("Transfer-Encoding").toLower().contains("chunked");
}

QString transportFailure(const QString &target, const QNetworkReply &reply, std::chrono::milliseconds timeout)
{
    // Qt ends a transfer that stays silent past its timeout as cancelled; otherwise only a stopping application
    // cancels one (abortLiveReplies), and nobody reads the failure then.
    if (reply.error() == QNetworkReply::OperationCanceledError || reply.error() == QNetworkReply::TimeoutError)
        return QStringLiteral("%1: no answer within %2 ms").arg(target).arg(timeout.count());
    return QStringLiteral("%1: connection failed: %2").arg(target, reply.errorString());
}

std::atomic<int> g_inFlight = 0;

// Clients are made and dropped on any thread that holds one last.
std::mutex &clientsLock()
{
    static std::mutex lock;
    return lock;
}

QHash<const HttpClient *, QString> &clients()
{
    static QHash<const HttpClient *, QString> holders;
    return holders;
}

} // namespace

HttpClient::HttpClient(QString holder)
    : m_manager(newManager()), m_onceManager(newManager())
{
    const std::lock_guard guard(clientsLock());
    clients().insert(this, holder.isEmpty() ? QStringLiteral("an unnamed client") : std::move(holder));
}

void HttpClient::setTransferTimeout(std::chrono::milliseconds timeout)
{
    m_transferTimeout = timeout;
}

HttpClient::~HttpClient()
{
    const std::lock_guard guard(clientsLock());
    clients().remove(this);
}

nlohmann::json HttpClient::decodeBody(const QByteArray &bytes)
{
    return replybody::decode(bytes);
}

int requestsInFlight()
{
    return g_inFlight;
}

int httpClientsAlive()
{
    const std::lock_guard guard(clientsLock());
    return int(clients().size());
}

QStringList httpClientHolders()
{
    const std::lock_guard guard(clientsLock());
    QStringList holders = clients().values();
    holders.sort();
    return holders;
}

qint64 HttpClient::configuredMaxReplyBytes()
{
    bool ok = false;
    const qint64 configured = qEnvironmentVariable(maxReplyBytesVariable).toLongLong(&ok);
    return ok && configured > 0 ? configured : defaultMaxReplyBytes;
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
    const ScopedCount inFlight(g_inFlight);
    // Copied before the first suspension: after it this object may be gone.
    const bool once = !isIdempotent(method);
    const std::shared_ptr<QNetworkAccessManager> manager = once ? m_onceManager : m_manager;
    const std::shared_ptr<SecureStore> store = SecureStore::instance();
    const std::chrono::milliseconds timeout = m_transferTimeout;
    const qint64 maxReplyBytes = m_maxReplyBytes;

    QNetworkRequest request(url);
    // The bearer token must never follow a redirect to another origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(int(timeout.count()));
    if (once) {
        // Asks the server to close the connection after its answer, so that no later request finds it idle and
        // closed just as it goes out. Qt keeps the connection for the next request unless the answer itself says
        // "Connection: close"; a request sent once that finds it closed that way fails (RequestUpload).
        request.setRawHeader("Connection", "close");
    }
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

    // The reply goes from the event loop: this coroutine runs to its end inside the reply's `finished`.
    request.setHeader(QNetworkRequest::ContentLengthHeader, payload.size());
    auto *upload = new RequestUpload(
        std::move(payload), once ? RequestUpload::Resend::Never : RequestUpload::Resend::UntilAnswered);
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(manager->sendCustomRequest(request, method, upload));
    upload->setParent(reply.get()); // outlives the reply's use of it
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, upload, [upload, watched = reply.get()] {
        // A redirect that Qt follows sends the request again by design, body included.
        const int status = watched->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 300 || status > 399)
            upload->answerStarted();
    });
    const ReplySizeLimit sizeLimit(*reply, maxReplyBytes);
    const LiveReply live(reply.get());
    co_await reply.get();

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QString target = QStringLiteral("%1 %2").arg(QString::fromLatin1(method), url.path());
    if (sizeLimit.exceeded())
        throw FormatError(QStringLiteral("%1: the reply is larger than %2 bytes").arg(target).arg(maxReplyBytes));
    if (!statusAttribute.isValid())
        throw HttpError(transportFailure(target, *reply, timeout), std::nullopt);

    const int status = statusAttribute.toInt();
    const bool success = status >= 200 && status <= 299;
    // A success status with a transport error means the reply broke off midway: no usable answer.
    if (success && reply->error() != QNetworkReply::NoError && !endedByItsConnection(*reply))
        throw HttpError(transportFailure(target, *reply, timeout), std::nullopt);

    nlohmann::json decoded = decodeBody(reply->readAll());
    if (!success) {
        // Only the token this request carried is refused: one stored meanwhile (a refresh, a new sign-in)
        // stays, and its session goes on.
        if (status == 401 && !explicitToken && co_await store->removeIfEqual(QString::fromLatin1(tokenKey), token))
            emit UnauthorizedNotifier::instance().unauthorized();
        throw HttpError(QStringLiteral("%1: the server answered with status %2").arg(target).arg(status), status,
                        std::move(decoded));
    }
    co_return HttpResponse{status, std::move(decoded)};
}

} // namespace moxil
