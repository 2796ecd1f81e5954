#pragma once

// The one client of the backend's JSON REST interface. Every backend operation is one coroutine member that
// sends one request below the API base URL (ApiConfig::baseUrl) and turns the reply into entities, plain
// JSON or a single value, reading it by one of the reply forms of reply_forms.h.
//
// The class declares every operation here and implements them by area, one source file each
// (api_data_source_auth.cpp, ...); api_data_source.cpp holds what they share.
//
// State lives in two stores, never in the instance: the bearer token "jwt_token" in the secure store and the
// signed-in user "cached_user" (JSON text of User::toJson) in the preferences. So any number of instances
// behave alike, and an operation may outlive its instance: after its first suspension an operation touches
// only the stores and its own locals.
//
// URL forming: path segments that come from outside input (chat keys, usernames, point names) are
// percent-encoded with segment(), so a "/", "?" or "#" in a name can never reach another endpoint. Query
// values are percent-encoded as a whole as well ("+" included).

#include "data/datasources/remote/http_client.h"
#include "domain/entities/user.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace moxil {

class ApiDataSource {
public:
    using Json = nlohmann::json;
    using Body = nlohmann::ordered_json; // request bodies keep the order their keys are written in
    using Query = QList<QPair<QString, QString>>;

    static constexpr const char *cachedUserKey = "cached_user";

    explicit ApiDataSource(std::shared_ptr<HttpClient> httpClient);

    // ---- Token store and cached user ----

    QCoro::Task<std::optional<QString>> getToken() const;
    static QCoro::Task<std::optional<QString>> _getToken();
    static QCoro::Task<void> _setToken(QString token);
    static QCoro::Task<void> _clearToken();
    static void _setCachedUser(const User &user);
    static void _clearCachedUser();
    // Absent when nothing is stored or the stored text is not a readable user; the text is left in place.
    QCoro::Task<std::optional<User>> getCachedUser() const;
    // False without a token, else the token test.
    QCoro::Task<bool> isAuthenticated() const;
    // The local token test: three dot-separated parts, a base64 (standard or URL-safe, padding optional)
    // JSON object payload whose "exp" is absent, null, or an integer later than the current second.
    static bool _isValidToken(const QString &token);
    static bool _isValidToken(const QString &token, qint64 nowSecondsSinceEpoch);

    // ---- URL forming ----

    // One path segment, percent-encoded as a URI component (only A-Z a-z 0-9 - . _ ~ stay as they are).
    static QString segment(const QString &text);
    static QString segment(qint64 id);
    // The chat-key rule: a key of ASCII digits only, as a whole, is a chat id; any other key (the empty key
    // included) is a username or address resolved through "/routing/chat/".
    static bool isIdChatKey(const QString &key);
    // `idPrefix` + key + `idSuffix` for an id key, "/routing/chat/" + key + `routingSuffix` for any other;
    // the key is percent-encoded either way.
    static QString chatKeyPath(const QString &key, const QString &idPrefix, const QString &idSuffix,
                               const QString &routingSuffix);
    static QString queryNumber(qint64 value);
    // Shortest text that reads back to the same value; a whole number keeps ".0".
    static QString queryNumber(double value);
    // API base URL + `path` (already encoded) + the query.
    static QUrl url(const QString &path, const Query &query = {});

    // ---- Authentication and own profile (api_data_source_auth.cpp) ----

    // The "data" payload of the reply ("token", "user"); stores the token, then the cached user.
    // InvalidCredentialsException on 401 "Invalid credentials", AccountLockedException on 429.
    QCoro::Task<Json> login(QString email, QString password);
    // "register" is a C++ keyword. "name" and "referral_token" go out as null when not given.
    QCoro::Task<Json> registerUser(QString email, QString password, std::optional<QString> name = std::nullopt,
                                   std::optional<QString> referralToken = std::nullopt);
    // Exchanges the current token for a new one. TokenRevokedException (token and cached user cleared) on
    // 401 "token_revoked".
    QCoro::Task<Json> refresh();
    // Local only: deletes the token, then the cached user.
    QCoro::Task<void> logout();
    QCoro::Task<void> requestPasswordReset(QString email);
    QCoro::Task<void> changePassword(QString oldPassword, QString newPassword);
    // The user of the reply, which also becomes the cached user.
    QCoro::Task<User> changeEmail(QString newEmail, QString currentPassword);
    QCoro::Task<void> resendVerificationEmail();
    // The login sessions, each object as received.
    QCoro::Task<Json> getSessions();
    QCoro::Task<void> revokeSession(qint64 id);
    QCoro::Task<void> revokeAllSessions();
    // "os" (the platform the program runs on) and "app_version".
    static Body _getDeviceInfo();
    QCoro::Task<User> getCurrentUser();
    // Sends every field of `user`; returns the backend's copy.
    QCoro::Task<User> updateUser(User user);
    // Absent when the request fails for any reason; never throws.
    QCoro::Task<std::optional<qint64>> getCurrentUserId();

private:
    // Starts one request; `path` is below the API base URL and already encoded.
    QCoro::Task<HttpResponse> request(QByteArray method, const QString &path, const Query &query = {},
                                      std::optional<Body> body = std::nullopt) const;

    std::shared_ptr<HttpClient> m_http;
};

} // namespace moxil
