// Authentication and the signed-in user's own profile.

#include "data/datasources/remote/api_data_source.h"

#include "core/constants/build_info.h"
#include "core/utils/data_converters.h"
#include "core/utils/json_read.h"
#include "data/datasources/remote/auth_exceptions.h"
#include "data/datasources/remote/reply_forms.h"

#include <QSysInfo>

#include <algorithm>

namespace moxil {

namespace {

using Json = ApiDataSource::Json;
using Body = ApiDataSource::Body;

// Signs the user in, registers them, refreshes the session and signs them out, keeping the stored
// token and the cached user in step with those replies; it also reads and changes the user's own
// account and sessions. Each call builds a JSON body, sends it through request, and reads the
// reply with the replyform helpers. Sign-in, registration and refresh all pass their reply through
// storeSignIn, which checks the whole reply in readSignIn before it stores the token and then the
// user. rethrowLoginFailure turns login refusals into typed exceptions, and refresh handles a
// revoked token itself. defaultLockSeconds is three hours, the lock length assumed when a 429
// names no end.
constexpr qint64 defaultLockSeconds = 3 * 60 * 60;

// The key order of User::toJson, kept on the wire.
constexpr const char *userKeyOrder[] = {
    "id",       "email",        "name",        "avatar_url",  "avatar_emoji", "avatar_color", "bio",
    "status",   "username",     "reputation_score", "trust_level", "badges", "is_verified", "is_local",
    "email_verified", "last_violation", "created_at", "updated_at", "language"};

Body userBody(const User &user)
{
    const Json json = user.toJson();
    Body body = Body::object();
    // Keys the list names are written first, in list order; a listed key that toJson leaves out is
    // skipped rather than written as null.
    for (const char *key : userKeyOrder) {
        if (const auto it = json.find(key); it != json.end())
            body[key] = *it;
    }
    for (const auto &[key, value] : json.items()) { // any key the list does not know yet goes last
        // The contains check stops a listed key, already copied in order, from being written a
        // second time.
        if (!body.contains(key))
            body[key] = value;
    }
    return body;
}

// The backend's "error" text of a refusal; absent or not text counts as the empty text.
QString errorText(const HttpError &error)
{
    // A body that is not an object (an array, text or null) yields the empty text, so a caller
    // comparing it with a fixed text simply finds no match.
    if (!error.body().is_object())
        return {};
    const auto it = error.body().find("error");
    return it != error.body().end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The reply of sign-in, registration and refresh, read whole before anything is stored.
struct SignInReply {
    QString token;
    User user;
    // payload is the whole reply payload, with token and user still in it, and it is what the
    // caller gets back.
    Json payload;
};

SignInReply readSignIn(const Json &body)
{
    // data is a copy so it can be moved into the reply at the end; every check below throws
    // FormatError before storeSignIn stores anything.
    Json data = replyform::payload(body);
    const auto token = data.find("token");
    if (token == data.end() || !token->is_string())
        throw FormatError(QStringLiteral("Reply \"token\" is not text"));
    const QString tokenText = QString::fromStdString(token->get<std::string>());
    // The token goes out as a header value on every request: control characters there would end the header
    // (CR, LF) or break it.
    const bool headerSafe = std::none_of(tokenText.cbegin(), tokenText.cend(), [](QChar c) {
        // A token "ab\r\nX" fails at the CR (0x0d is below 0x20); DEL (0x7f) is the only character
        // at or above 0x20 that is refused.
        return c.unicode() < 0x20 || c.unicode() == 0x7f;
    });
    if (tokenText.isEmpty() || !headerSafe)
        throw FormatError(QStringLiteral("Reply \"token\" is empty or holds control characters"));
    const auto user = data.find("user");
    if (user == data.end() || !user->is_object())
        throw FormatError(QStringLiteral("Reply \"user\" is not a JSON object"));
    // User::fromJson runs before payload is filled, and data is moved in only after tokenText has
    // been copied out of it.
    SignInReply reply{tokenText, User::fromJson(*user), {}};
    reply.payload = std::move(data);
    return reply;
}

// Token first, then the cached user: a request that starts in between already carries the new token.
QCoro::Task<Json> storeSignIn(Json body)
{
    // body is taken by value so it lives in the coroutine frame across the suspensions; a
    // malformed reply throws here, with neither the token nor the user touched.
    SignInReply reply = readSignIn(body);
    co_await ApiDataSource::_setToken(reply.token);
    ApiDataSource::_setCachedUser(reply.user);
    co_return std::move(reply.payload);
}

[[noreturn]] void rethrowLoginFailure(const HttpError &error)
{
    // A 401 with any other error text, or with none, falls through to the plain rethrow at the
    // end.
    if (error.statusCode() == 401 && errorText(error) == QLatin1String("Invalid credentials"))
        throw InvalidCredentialsException();
    if (error.statusCode() == 429) {
        const Json &body = error.body();
        const auto until = body.is_object() ? body.find("locked_until") : body.end();
        // With no "locked_until", or a null one, the lock ends three hours from now: the current
        // time in microseconds plus 10 800 × 1 000 000 = 10 800 000 000.
        if (!body.is_object() || until == body.end() || until->is_null())
            throw AccountLockedException(DateTime::fromMicros(
                DateTime::now().micros() + defaultLockSeconds * 1'000'000, false));
        if (!until->is_string())
            throw FormatError(QStringLiteral("Reply \"locked_until\" is not a date-time"));
        throw AccountLockedException(parseIsoOrThrow(QString::fromStdString(until->get<std::string>())));
    }
    // A bare throw rethrows the exception being handled, so this function may only be called from
    // inside a catch block, as login does.
    throw;
}

} // namespace

Body ApiDataSource::_getDeviceInfo()
{
#if defined(Q_OS_WIN)
    const char *os = "Windows";
#elif defined(Q_OS_MACOS)
    const char *os = "macOS";
#elif defined(Q_OS_LINUX)
    const char *os = "Linux";
#else
    // osName keeps the std::string alive for the rest of the function, so the c_str pointer stays
    // valid until info["os"] copies it.
    const std::string osName = QSysInfo::productType().toStdString();
    const char *os = osName.c_str();
#endif
    Body info = Body::object();
    info["os"] = os;
    info["app_version"] = build::appVersion;
    return info;
}

QCoro::Task<Json> ApiDataSource::login(QString email, QString password)
{
    Body body = Body::object();
    body["email"] = jsonread::fromQString(email);
    body["password"] = jsonread::fromQString(password);
    const Body device = _getDeviceInfo();
    // The device fields are added after email and password; _getDeviceInfo sets only os and
    // app_version, so no login field is overwritten.
    for (const auto &[key, value] : device.items())
        body[key] = value;

    // Declared outside the try so the reply outlives it; rethrowLoginFailure never returns, so the
    // co_return is reached only with a filled response.
    HttpResponse response;
    try {
        response = co_await request("POST", QStringLiteral("/auth/login"), {}, std::move(body));
    } catch (const HttpError &error) {
        rethrowLoginFailure(error);
    }
    co_return co_await storeSignIn(std::move(response.body));
}

QCoro::Task<Json> ApiDataSource::registerUser(QString email, QString password, std::optional<QString> name,
                                              std::optional<QString> referralToken)
{
    Body body = Body::object();
    body["email"] = jsonread::fromQString(email);
    body["password"] = jsonread::fromQString(password);
    body["name"] = jsonread::fromOptional(name);
    body["referral_token"] = jsonread::fromOptional(referralToken);
    const Body device = _getDeviceInfo();
    for (const auto &[key, value] : device.items())
        body[key] = value;

    // Unlike login, a refusal here is not translated: the HttpError reaches the caller unchanged.
    HttpResponse response = co_await request("POST", QStringLiteral("/auth/register"), {}, std::move(body));
    co_return co_await storeSignIn(std::move(response.body));
}

QCoro::Task<Json> ApiDataSource::refresh()
{
    HttpResponse response;
    // C++ forbids co_await inside a catch handler, so the handler only sets this flag and the
    // awaiting happens after it.
    bool revoked = false;
    try {
        response = co_await request("POST", QStringLiteral("/auth/refresh"));
    } catch (const HttpError &error) {
        // Only a 401 whose error text is exactly token_revoked is handled here; every other
        // failure, other 401s included, is rethrown unchanged.
        if (error.statusCode() != 401 || errorText(error) != QLatin1String("token_revoked"))
            throw;
        revoked = true;
    }
    if (revoked) {
        // The client already deleted the token this request carried; one stored meanwhile belongs to a newer
        // sign-in, which keeps its token and user.
        if (!(co_await _getToken()))
            _clearCachedUser();
        throw TokenRevokedException();
    }
    co_return co_await storeSignIn(std::move(response.body));
}

QCoro::Task<void> ApiDataSource::logout()
{
    // The token is cleared before the cached user, the reverse of the order storeSignIn stores
    // them in.
    co_await _clearToken();
    _clearCachedUser();
}

QCoro::Task<void> ApiDataSource::requestPasswordReset(QString email)
{
    Body body = Body::object();
    body["email"] = jsonread::fromQString(email);
    co_await request("POST", QStringLiteral("/auth/forgot-password"), {}, std::move(body));
}

QCoro::Task<void> ApiDataSource::changePassword(QString oldPassword, QString newPassword)
{
    Body body = Body::object();
    body["old_password"] = jsonread::fromQString(oldPassword);
    body["new_password"] = jsonread::fromQString(newPassword);
    co_await request("POST", QStringLiteral("/auth/change-password"), {}, std::move(body));
}

QCoro::Task<User> ApiDataSource::changeEmail(QString newEmail, QString currentPassword)
{
    Body body = Body::object();
    body["new_email"] = jsonread::fromQString(newEmail);
    body["current_password"] = jsonread::fromQString(currentPassword);
    const HttpResponse response = co_await request("PUT", QStringLiteral("/auth/change-email"), {}, std::move(body));

    const Json data = replyform::payload(response.body);
    const auto user = data.find("user");
    if (user == data.end() || !user->is_object())
        throw FormatError(QStringLiteral("Reply \"user\" is not a JSON object"));
    User changed = User::fromJson(*user);
    // Only the cached user changes here; the stored token is kept.
    _setCachedUser(changed);
    co_return changed;
}

QCoro::Task<void> ApiDataSource::resendVerificationEmail()
{
    co_await request("POST", QStringLiteral("/auth/resend-verification"));
}

QCoro::Task<Json> ApiDataSource::getSessions()
{
    const HttpResponse response = co_await request("GET", QStringLiteral("/auth/sessions"));
    co_return replyform::listOrEmpty(response.body);
}

QCoro::Task<void> ApiDataSource::revokeSession(qint64 id)
{
    co_await request("DELETE", QStringLiteral("/auth/sessions/") + segment(id));
}

QCoro::Task<void> ApiDataSource::revokeAllSessions()
{
    co_await request("DELETE", QStringLiteral("/auth/sessions/all"));
}

QCoro::Task<User> ApiDataSource::getCurrentUser()
{
    const HttpResponse response = co_await request("GET", QStringLiteral("/users/me"));
    // The reply is read as the user itself, without a "user" wrapper, and the cached user is left
    // as it is.
    co_return User::fromJson(replyform::payload(response.body));
}

QCoro::Task<User> ApiDataSource::updateUser(User user)
{
    const HttpResponse response = co_await request("PUT", QStringLiteral("/users/me"), {}, userBody(user));
    // payloadOrBody accepts the user either inside the payload or as the whole body; the cached
    // user is not updated here.
    co_return User::fromJson(replyform::payloadOrBody(response.body));
}

QCoro::Task<std::optional<qint64>> ApiDataSource::getCurrentUserId()
{
    try {
        const User user = co_await getCurrentUser();
        co_return user.id;
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

} // namespace moxil
