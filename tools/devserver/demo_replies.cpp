/*
 * Builds the JSON replies the demo routes send and reads typed values from a recorded request's
 * query and JSON body. It also wraps route registration so that a handler runs only after the
 * backend has matched the bearer token to an account. The readers never fail: they fall back to
 * empty text, an absent number or JSON null, so handlers need to check only for that fallback.
 */
#include "demo_replies.h"

#include <QUrl>

#include <cmath>

namespace moxil::devserver {

Reply ok(const nlohmann::json &data)
{
    return Reply::json(200, { { "data", data } });
}

Reply done()
{
    return Reply::json(200, { { "message", "OK" } });
}

Reply refuse(int status, const char *what)
{
    return Reply::json(status, { { "error", what } });
}

QString queryValue(const RecordedRequest &request, const char *key)
{
    return request.query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

std::optional<double> queryNumber(const RecordedRequest &request, const char *key)
{
    bool readable = false;
    const double value = queryValue(request, key).toDouble(&readable);
    // Text that does not parse and a parsed value that is not finite both give nullopt, so callers
    // see a single absent case.
    return readable && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

QString bodyText(const RecordedRequest &request, const char *key)
{
    if (!request.body.is_object() || !request.body.contains(key) || !request.body[key].is_string())
        return {};
    return QString::fromStdString(request.body[key].get<std::string>());
}

nlohmann::ordered_json bodyValue(const RecordedRequest &request, const char *key)
{
    if (!request.body.is_object() || !request.body.contains(key))
        return nullptr;
    return request.body[key];
}

QString decoded(const QString &segment)
{
    return QUrl::fromPercentEncoding(segment.toUtf8());
}

void onSignedIn(FakeBackend &backend, std::shared_ptr<void> owner, const QByteArray &method, const QString &pattern,
    UserHandler handler)
{
    // The lambda captures the backend by reference, so the backend must outlive its routes. Its
    // copy of owner keeps the handler's state alive for as long as the route exists.
    backend.route(method, pattern,
        [&backend, owner = std::move(owner), handler = std::move(handler)](
            const RecordedRequest &request, const QRegularExpressionMatch &match) {
            const FakeBackend::Account *account = backend.authenticated(request);
            return account ? handler(request, match, account->id) : FakeBackend::unauthorized();
        });
}

} // namespace moxil::devserver
