#pragma once

// What the demo route files share: the reply forms the client reads, a request's query and body fields, and
// the registration of a route that answers only a signed-in caller.

#include "support/fake_backend.h"

#include <QRegularExpressionMatch>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace moxil::devserver {

using moxil::test::FakeBackend;
using moxil::test::RecordedRequest;
using moxil::test::Reply;

// {"data": data} with status 200.
Reply ok(const nlohmann::json &data);
// {"message": "OK"} with status 200.
Reply done();
// {"error": what} with `status`.
Reply refuse(int status, const char *what);
inline Reply notFound(const char *what)
{
    return refuse(404, what);
}
inline Reply badRequest(const char *what)
{
    return refuse(400, what);
}

// A query value, percent-decoded; empty when absent.
QString queryValue(const RecordedRequest &request, const char *key);
// A finite number in the query; absent when missing or unreadable.
std::optional<double> queryNumber(const RecordedRequest &request, const char *key);
// A text member of the JSON body; empty when absent or not a text.
QString bodyText(const RecordedRequest &request, const char *key);
// A member of the JSON body, null when absent.
nlohmann::ordered_json bodyValue(const RecordedRequest &request, const char *key);
// A path segment as sent, percent-decoded.
QString decoded(const QString &segment);

// A route handler that runs only for a signed-in caller; it gets the caller's user id.
using UserHandler = std::function<Reply(const RecordedRequest &, const QRegularExpressionMatch &, qint64 userId)>;

// Registers `handler` for `method` and `pattern` on `backend`; a caller without a valid token gets 401. The
// route keeps `owner` (the object whose state the handler reads) alive.
void onSignedIn(FakeBackend &backend, std::shared_ptr<void> owner, const QByteArray &method, const QString &pattern,
    UserHandler handler);

} // namespace moxil::devserver
