// The fake backend's account routes: sign-in, registration, refresh, password and e-mail, sessions and the
// signed-in user's profile.

#include "support/fake_backend.h"

#include <QDateTime>

namespace moxil::test {

namespace {

using nlohmann::json;

// Serves the fake backend's account routes. Each handler reads the recorded request's JSON body
// through text(), finds or changes an Account, and answers with a Reply. Sign-in and registration
// both go through signedIn, which issues a token and stores the device's os and app version in
// m_sessions under it. Later routes find the caller through authenticated(). These routes mark
// sessions revoked rather than erasing them, so refresh can answer a revoked token differently
// from an unknown one. Profile routes read and merge into account->user, the JSON object the
// replies hand back.
QString text(const RecordedRequest &request, const char *key)
{
    const auto &body = request.body;
    // A body that isn't an object, lacks the key or holds a non-string gives an empty string, so
    // {"email": 5} reads as no e-mail; callers treat empty as missing.
    if (!body.is_object() || !body.contains(key) || !body[key].is_string())
        return {};
    return QString::fromStdString(body[key].get<std::string>());
}

} // namespace

void FakeBackend::installAuthRoutes()
{
    // A sign-in opens a session for the device named in the request's body.
    const auto signedIn = [this](const Account &account, const RecordedRequest &request) {
        const QString token = issueToken(account.id);
        // operator[] adds an entry when none exists under this token; only os and appVersion are
        // written here.
        Session &session = m_sessions[token];
        // A missing os or app_version stays empty, and /auth/sessions then reports "Linux" and
        // "1.0.2" in its place.
        session.os = text(request, "os");
        session.appVersion = text(request, "app_version");
        return Reply::json(200, {{"data", {{"token", token.toStdString()}, {"user", account.user}}}});
    };

    route("POST", QStringLiteral("/auth/login"), [this, signedIn](const RecordedRequest &request, const auto &) {
        Account *account = accountByEmail(text(request, "email"));
        // An unknown e-mail and a wrong password get the same 401, so a reply never tells which
        // one failed.
        if (!account || account->password != text(request, "password"))
            return unauthorized("Invalid credentials");
        return signedIn(*account, request);
    });

    route("POST", QStringLiteral("/auth/register"), [this, signedIn](const RecordedRequest &request, const auto &) {
        const QString email = text(request, "email");
        // The name is optional and reaches addAccount as an empty string when absent.
        if (email.isEmpty() || text(request, "password").isEmpty())
            return Reply::json(400, {{"error", "email and password are required"}});
        // A duplicate address is only checked once both fields are present, so a body missing a
        // password gets 400 even for a known e-mail.
        if (accountByEmail(email))
            return Reply::json(409, {{"error", "Email already registered"}});
        // Registration signs the new account in at once, with the same reply shape as /auth/login.
        return signedIn(addAccount(email, text(request, "password"), text(request, "name")), request);
    });

    // A renewal keeps the device's session: a new token, the same session.
    route("POST", QStringLiteral("/auth/refresh"), [this](const RecordedRequest &request, const auto &) {
        const std::optional<QString> token = request.bearerToken();
        // Without a bearer token there is no session to look at, and the request falls through to
        // authenticated().
        const auto session = token ? m_sessions.find(*token) : m_sessions.end();
        // The revoked check comes before authentication, so a revoked token gets "token_revoked"
        // rather than the plain unauthorized reply.
        if (session != m_sessions.end() && session->second.revoked)
            return unauthorized("token_revoked");
        Account *account = authenticated(request);
        if (!account)
            return unauthorized();
        const QString renewed = renewToken(*token);
        return Reply::json(200, {{"data", {{"token", renewed.toStdString()}, {"user", account->user}}}});
    });

    // Answers the same way for any body, known address or not, and changes nothing.
    route("POST", QStringLiteral("/auth/forgot-password"), [](const RecordedRequest &, const auto &) {
        return Reply::json(200, {{"message", "If the address is known, a reset link is on its way"}});
    });

    route("POST", QStringLiteral("/auth/change-password"), [this](const RecordedRequest &request, const auto &) {
        Account *account = authenticated(request);
        if (!account)
            return unauthorized();
        // A wrong current password answers 400, not 401, so the caller's session stays usable.
        if (account->password != text(request, "old_password"))
            return Reply::json(400, {{"error", "Invalid current password"}});
        // The new password is not checked: a missing new_password stores an empty one.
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
        // Any change of address marks it unverified, even when the new address equals the old.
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
        // With no current session id, the comparison below is false for every entry, and none is
        // marked current.
        const std::optional<qint64> current = sessionIdOf(request);
        for (const Session &session : liveSessions(account->id)) {
            list.push_back({{"id", session.id},
                            {"is_current", current == session.id},
                            {"os", session.os.isEmpty() ? "Linux" : session.os.toStdString()},
                            {"app_version", session.appVersion.isEmpty() ? "1.0.2" : session.appVersion.toStdString()},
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
        // If the request maps to no session id, current is empty and every session of the account,
        // the caller's included, gets revoked.
        const std::optional<qint64> current = sessionIdOf(request);
        for (auto &[token, session] : m_sessions) {
            // Sessions of other users are left alone.
            if (session.userId == account->id && session.id != current)
                session.revoked = true;
        }
        return Reply::json(200, {{"message", "Sessions revoked"}});
    });

    route("DELETE", QStringLiteral("/auth/sessions/(\\d+)"), [this](const RecordedRequest &request,
                                                                    const QRegularExpressionMatch &match) {
        Account *account = authenticated(request);
        if (!account)
            return unauthorized();
        // The pattern admits only digits; a number too large for qint64 makes toLongLong return 0.
        const qint64 id = match.captured(1).toLongLong();
        bool found = false;
        for (auto &[token, session] : m_sessions) {
            // A session of another user answers 404 just like an id that doesn't exist.
            if (session.userId == account->id && session.id == id) {
                session.revoked = true; // every token the session has had
                found = true;
            }
        }
        return found ? Reply::json(200, {{"message", "Session revoked"}})
                     : Reply::json(404, {{"error", "Session not found"}});
    });

    route("GET", QStringLiteral("/users/me"), [this](const RecordedRequest &request, const auto &) {
        Account *account = authenticated(request);
        return account ? Reply::json(200, {{"data", account->user}}) : unauthorized();
    });

    route("PUT", QStringLiteral("/users/me"), [this](const RecordedRequest &request, const auto &) {
        Account *account = authenticated(request);
        if (!account)
            return unauthorized();
        // Arrays and other non-object bodies are refused before any field is touched.
        if (!request.body.is_object())
            return Reply::json(400, {{"error", "A JSON object is required"}});
        // Only these five keys are copied, whatever JSON type they hold; any other key, such as
        // email, is ignored.
        for (const char *key : {"name", "avatar_emoji", "avatar_color", "bio", "language"}) {
            if (request.body.contains(key))
                account->user[key] = json(request.body[key]);
        }
        // updated_at moves on every accepted PUT, even one that names none of the keys.
        account->user["updated_at"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
        return Reply::json(200, {{"data", account->user}});
    });
}

} // namespace moxil::test
