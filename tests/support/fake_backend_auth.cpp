// The fake backend's account routes: sign-in, registration, refresh, password and e-mail, sessions and the
// signed-in user's profile.

#include "support/fake_backend.h"

#include <QDateTime>

namespace moxil::test {

namespace {

using nlohmann::json;

QString text(const RecordedRequest &request, const char *key)
{
    const auto &body = request.body;
    if (!body.is_object() || !body.contains(key) || !body[key].is_string())
        return {};
    return QString::fromStdString(body[key].get<std::string>());
}

} // namespace

void FakeBackend::installAuthRoutes()
{
    const auto signedIn = [this](const Account &account) {
        return Reply::json(200, {{"data", {{"token", issueToken(account.id).toStdString()}, {"user", account.user}}}});
    };

    route("POST", QStringLiteral("/auth/login"), [this, signedIn](const RecordedRequest &request, const auto &) {
        Account *account = accountByEmail(text(request, "email"));
        if (!account || account->password != text(request, "password"))
            return unauthorized("Invalid credentials");
        return signedIn(*account);
    });

    route("POST", QStringLiteral("/auth/register"), [this, signedIn](const RecordedRequest &request, const auto &) {
        const QString email = text(request, "email");
        if (email.isEmpty() || text(request, "password").isEmpty())
            return Reply::json(400, {{"error", "email and password are required"}});
        if (accountByEmail(email))
            return Reply::json(409, {{"error", "Email already registered"}});
        return signedIn(addAccount(email, text(request, "password"), text(request, "name")));
    });

    route("POST", QStringLiteral("/auth/refresh"), [this, signedIn](const RecordedRequest &request, const auto &) {
        const std::optional<QString> token = request.bearerToken();
        const auto session = token ? m_sessions.find(*token) : m_sessions.end();
        if (session != m_sessions.end() && session->second.revoked)
            return unauthorized("token_revoked");
        Account *account = authenticated(request);
        return account ? signedIn(*account) : unauthorized();
    });

    route("POST", QStringLiteral("/auth/forgot-password"), [](const RecordedRequest &, const auto &) {
        return Reply::json(200, {{"message", "If the address is known, a reset link is on its way"}});
    });

    route("POST", QStringLiteral("/auth/change-password"), [this](const RecordedRequest &request, const auto &) {
        Account *account = authenticated(request);
        if (!account)
            return unauthorized();
        if (account->password != text(request, "old_password"))
            return Reply::json(400, {{"error", "Invalid current password"}});
        account->password = text(request, "new_password");
        return Reply::json(200, {{"message", "Password changed"}});
    });

    route("PUT", QStringLiteral("/auth/change-email"), [this](const RecordedRequest &request, const auto &) {
        Account *account = authenticated(request);
        if (!account)
            return unauthorized();
        if (account->password != text(request, "current_password"))
            return Reply::json(400, {{"error", "Invalid current password"}});
        account->user["email"] = text(request, "new_email").toStdString();
        account->user["email_verified"] = false;
        return Reply::json(200, {{"data", {{"user", account->user}}}});
    });

    route("POST", QStringLiteral("/auth/resend-verification"), [this](const RecordedRequest &request, const auto &) {
        return authenticated(request) ? Reply::json(200, {{"message", "Sent"}}) : unauthorized();
    });

    route("GET", QStringLiteral("/auth/sessions"), [this](const RecordedRequest &request, const auto &) {
        Account *account = authenticated(request);
        if (!account)
            return unauthorized();
        json list = json::array();
        for (const auto &[token, session] : m_sessions) {
            if (session.userId != account->id || session.revoked)
                continue;
            list.push_back({{"id", session.id},
                            {"is_current", request.bearerToken() == token},
                            {"os", "Linux"},
                            {"app_version", "1.0.2"},
                            {"device_name", "Test device"},
                            {"last_ip", "127.0.0.1"},
                            {"last_seen_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString()},
                            {"created_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString()}});
        }
        return Reply::json(200, {{"data", list}});
    });

    route("DELETE", QStringLiteral("/auth/sessions/all"), [this](const RecordedRequest &request, const auto &) {
        Account *account = authenticated(request);
        if (!account)
            return unauthorized();
        for (auto &[token, session] : m_sessions) {
            if (session.userId == account->id && request.bearerToken() != token)
                session.revoked = true;
        }
        return Reply::json(200, {{"message", "Sessions revoked"}});
    });

    route("DELETE", QStringLiteral("/auth/sessions/(\\d+)"), [this](const RecordedRequest &request,
                                                                    const QRegularExpressionMatch &match) {
        Account *account = authenticated(request);
        if (!account)
            return unauthorized();
        const qint64 id = match.captured(1).toLongLong();
        for (auto &[token, session] : m_sessions) {
            if (session.userId == account->id && session.id == id) {
                session.revoked = true;
                return Reply::json(200, {{"message", "Session revoked"}});
            }
        }
        return Reply::json(404, {{"error", "Session not found"}});
    });

    route("GET", QStringLiteral("/users/me"), [this](const RecordedRequest &request, const auto &) {
        Account *account = authenticated(request);
        return account ? Reply::json(200, {{"data", account->user}}) : unauthorized();
    });

    route("PUT", QStringLiteral("/users/me"), [this](const RecordedRequest &request, const auto &) {
        Account *account = authenticated(request);
        if (!account)
            return unauthorized();
        if (!request.body.is_object())
            return Reply::json(400, {{"error", "A JSON object is required"}});
        for (const char *key : {"name", "avatar_emoji", "avatar_color", "bio", "language"}) {
            if (request.body.contains(key))
                account->user[key] = json(request.body[key]);
        }
        account->user["updated_at"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
        return Reply::json(200, {{"data", account->user}});
    });
}

} // namespace moxil::test
