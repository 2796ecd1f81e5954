// The account and own-profile operations against the fake backend over loopback, with the real keyring and
// the real preferences.

#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/auth_exceptions.h"
#include "data/repositories/auth_user_repository.h"
#include "domain/usecases/auth_usecase.h"

#include "core/constants/build_info.h"
#include "platform/preferences.h"
#include "support/backend_test.h"

#include <QDateTime>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <functional>

using namespace moxil;
using moxil::test::FakeBackend;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// The name of the system the tests run on, read from the running kernel rather than from build switches.
std::string expectedOs()
{
    // Only the three kernel types named here get fixed names; any other kernel falls back to Qt's
    // product type. The "os" field that login and register send is compared against this value, so
    // it has to use the same mapping as the client.
    const QString kernel = QSysInfo::kernelType();
    if (kernel == QLatin1String("winnt"))
        return "Windows";
    if (kernel == QLatin1String("darwin"))
        return "macOS";
    if (kernel == QLatin1String("linux"))
        return "Linux";
    return QSysInfo::productType().toStdString();
}

// Google Test builds a new fixture for each test, so every test gets its own HTTP client and data
// source from the member initializers below. The backend, wait, storedToken, storeToken and
// storedPreference come from BackendTest.
class AuthOperationsTest : public moxil::test::BackendTest {
protected:
    QString email() const { return QString::fromLatin1(FakeBackend::knownEmail); }
    QString password() const { return QString::fromLatin1(FakeBackend::knownPassword); }

    // Two views of the same preference. cachedUser parses it through the data source, while
    // cachedUserText returns the raw string. Tests use the text to tell a cache that was left
    // untouched from one that was removed or rewritten.
    std::optional<User> cachedUser() { return wait(api->getCachedUser()); }
    std::optional<QString> cachedUserText() { return storedPreference(QStringLiteral("cached_user")); }

    // Signs the known account in through the backend, as the app does.
    void signIn() { wait(api->login(email(), password())); }

    // Runs the task to completion and returns the caught E. Any other std::exception records a
    // test failure and is rethrown, so the test stops there. A task that finishes normally also
    // records a failure, and then throws, because no E exists to return. E is returned by value:
    // when E is a base of the thrown type, the caller gets only the base part.
    template<typename E, typename T>
    E failureOf(QCoro::Task<T> task)
    {
        try {
            moxil::test::awaitTask(std::move(task));
        } catch (const E &error) {
            return error;
        } catch (const std::exception &other) {
            ADD_FAILURE() << "failed with another error: " << other.what();
            throw;
        }
        ADD_FAILURE() << "did not fail";
        throw std::logic_error("no failure");
    }

    // The data source is built over this same client, so both always share one HTTP client.
    std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
    std::shared_ptr<ApiDataSource> api = std::make_shared<ApiDataSource>(http);
};

} // namespace

TEST_F(AuthOperationsTest, LoginSendsCredentialsWithDeviceAndStoresTokenThenUser)
{
    // No token is stored yet, so this login starts from a signed-out state. The header check below
    // depends on that.
    const json payload = wait(api->login(email(), password()));

    const auto &request = backend->lastRequest();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.path, QStringLiteral("/auth/login"));
    EXPECT_TRUE(request.rawQuery.isEmpty());
    // Built as ordered_json so the equality check also fixes the key order: credentials first,
    // then the device fields.
    ordered_json body = ordered_json::object();
    body["email"] = FakeBackend::knownEmail;
    body["password"] = FakeBackend::knownPassword;
    body["os"] = expectedOs();
    body["app_version"] = "1.0.2";
    EXPECT_EQ(request.body, body);
    // Ties the "1.0.2" written into the expected bodies to the build constant, so a version change
    // fails here as well as in the body comparisons.
    EXPECT_EQ(QString::fromLatin1(build::appVersion), QStringLiteral("1.0.2"));
    // A login must not carry a bearer token, even though the data source attaches one to later
    // requests.
    EXPECT_FALSE(request.header("Authorization").has_value());

    // login hands back the inner reply object, so "token" is read at its top level. The same token
    // must then be a live backend session, the stored token, and the one the next request sends.
    const QString token = QString::fromStdString(payload.at("token").get<std::string>());
    EXPECT_TRUE(backend->sessions().contains(token));
    EXPECT_EQ(storedToken(), token);
    ASSERT_TRUE(cachedUser().has_value());
    EXPECT_EQ(cachedUser()->email, email());
    EXPECT_EQ(cachedUser()->name, QStringLiteral("Alice"));
    EXPECT_TRUE(wait(api->isAuthenticated()));

    // The next request carries the new token.
    wait(api->getCurrentUser());
    // Shows the freshly stored token is used right away, with no extra step between login and the
    // next call.
    EXPECT_EQ(backend->lastRequest().bearerToken(), token);
}

// A rejected password removes the stored token but leaves the cached user byte for byte as it was.
// A refused refresh behaves the same way below.
TEST_F(AuthOperationsTest, WrongPasswordIsInvalidCredentialsAndDeletesTokenButKeepsCachedUser)
{
    signIn();
    // The raw text is kept so the check after the failure compares exact strings, not parsed
    // users.
    const std::optional<QString> userText = cachedUserText();
    ASSERT_TRUE(userText.has_value());

    const auto error = failureOf<InvalidCredentialsException>(api->login(email(), QStringLiteral("wrong")));
    // Exception messages take the form "<class name>: <detail>".
    EXPECT_EQ(error.message(), QStringLiteral("InvalidCredentialsException: invalid email or password"));
    EXPECT_FALSE(storedToken().has_value());
    EXPECT_EQ(cachedUserText(), userText);
}

// Each case differs from the backend's wrong-password refusal in its status, its error text, or
// both. For example, 403 with "Invalid credentials" or 401 with an empty object. Each must come
// back as a plain HttpError with status and body unchanged, not as InvalidCredentialsException.
TEST_F(AuthOperationsTest, LoginRefusalsOtherThanInvalidCredentialsPassThrough)
{
    struct Case {
        int status;
        json body;
    };
    const Case cases[] = {{401, json::object()}, {401, {{"error", "Account disabled"}}}, {401, nullptr},
                          {403, {{"error", "Invalid credentials"}}}, {500, {{"error", "boom"}}}};
    for (const Case &c : cases) {
        backend->reply("POST", QStringLiteral("/auth/login"), c.status, c.body);
        const HttpError error = failureOf<HttpError>(api->login(email(), password()));
        EXPECT_EQ(error.statusCode(), c.status) << c.body.dump();
        EXPECT_EQ(error.body(), c.body);
    }
}

TEST_F(AuthOperationsTest, TooManyAttemptsLocksTheAccount)
{
    // A UTC timestamp with six fractional digits. It keeps its UTC zone, and the message below
    // prints it to milliseconds: ".123456Z" is shown as ".123Z".
    backend->reply("POST", QStringLiteral("/auth/login"), 429, {{"locked_until", "2030-05-06T07:08:09.123456Z"}});
    auto locked = failureOf<AccountLockedException>(api->login(email(), password()));
    EXPECT_EQ(locked.lockedUntil(), *DateTime::parseIso(QStringLiteral("2030-05-06T07:08:09.123456Z")));
    EXPECT_TRUE(locked.lockedUntil().isUtc());
    EXPECT_EQ(locked.message(), QStringLiteral("AccountLockedException: locked until 2030-05-06 07:08:09.123Z"));

    // Three 429 bodies without a usable "locked_until": other text, an explicit null, and an empty
    // body. Each still locks the account, until now plus 10800 s (3 hours), expressed in local
    // time rather than UTC.
    for (const json &body : {json({{"error", "Too many attempts"}}), json({{"locked_until", nullptr}}), json()}) {
        backend->reply("POST", QStringLiteral("/auth/login"), 429, body);
        const qint64 before = DateTime::now().micros();
        locked = failureOf<AccountLockedException>(api->login(email(), password()));
        const qint64 after = DateTime::now().micros();
        // The exact "now" used inside login is unknown. The deadline is therefore bracketed
        // between now taken before the call and now taken after, each plus 3 h in microseconds:
        // 10800 × 1,000,000.
        EXPECT_GE(locked.lockedUntil().micros(), before + 10800LL * 1'000'000) << body.dump();
        EXPECT_LE(locked.lockedUntil().micros(), after + 10800LL * 1'000'000) << body.dump();
        EXPECT_FALSE(locked.lockedUntil().isUtc());
    }

    // A "locked_until" that is present but not an ISO string, such as free text or a bare number,
    // is a FormatError. It does not get the three-hour fallback.
    for (const json &bad : {json("next tuesday"), json(1800000000)}) {
        backend->reply("POST", QStringLiteral("/auth/login"), 429, {{"locked_until", bad}});
        failureOf<FormatError>(api->login(email(), password()));
    }
}

TEST_F(AuthOperationsTest, LockTimeText)
{
    // A timestamp without a zone stays local. Its message carries no "Z", and ".5" is printed as
    // ".500".
    const DateTime local = *DateTime::parseIso(QStringLiteral("2031-12-01T23:04:05.5"));
    EXPECT_EQ(AccountLockedException(local).message(),
              QStringLiteral("AccountLockedException: locked until 2031-12-01 23:04:05.500"));
    EXPECT_EQ(TokenRevokedException().message(), QStringLiteral("TokenRevokedException: all sessions have been revoked"));
}

// A sign-in reply that cannot be read stores nothing.
TEST_F(AuthOperationsTest, MalformedSignInReplyStoresNothing)
{
    // The real user object from the fake backend's account record. Only the wrapping of the reply
    // varies between cases.
    const json user = backend->accountByEmail(email())->user;
    // In order: token and user outside "data", a numeric token, a missing user, a user without its
    // required fields, and a null "data". Since nothing was signed in before, the checks show that
    // none of these writes a token or a cached user.
    const json replies[] = {{{"token", "t"}, {"user", user}},
                            {{"data", {{"token", 5}, {"user", user}}}},
                            {{"data", {{"token", "a.b.c"}}}},
                            {{"data", {{"token", "a.b.c"}, {"user", {{"id", "x"}}}}}},
                            {{"data", nullptr}}};
    for (const json &reply : replies) {
        backend->reply("POST", QStringLiteral("/auth/login"), 200, reply);
        failureOf<FormatError>(api->login(email(), password()));
        EXPECT_FALSE(storedToken().has_value()) << reply.dump();
        EXPECT_FALSE(cachedUserText().has_value()) << reply.dump();
    }
}

// A token that cannot go out as a header value is a malformed reply: it is never stored, so it is never sent.
TEST_F(AuthOperationsTest, TokenUnfitForAHeaderIsRefusedAndNotStored)
{
    // Signing in first leaves a valid token in place. This shows that a bad token neither replaces
    // it nor clears it.
    signIn();
    const QString signedInToken = *storedToken();
    const json user = backend->accountByEmail(email())->user;
    // Empty, CR-LF header injection, bare LF, bare CR, tab, and an embedded NUL. The NUL case
    // passes the length 5 explicitly, because building from the char pointer alone would stop at
    // the NUL and give "a.b".
    const std::string badTokens[] = {"",       "a.b.c\r\nX-Injected: 1", "a.b\nc",
                                     "a.b\rc", "a.b\tc",                   std::string("a.b\0c", 5)};
    struct Call {
        const char *path;
        std::function<QCoro::Task<json>()> run;
    };
    // The three operations whose replies carry a token. Each must reject every bad token the same
    // way.
    const Call calls[] = {
        {"/auth/login", [&] { return api->login(email(), password()); }},
        {"/auth/register",
         [&] { return api->registerUser(QStringLiteral("bob@example.com"), QStringLiteral("pw-123456")); }},
        {"/auth/refresh", [&] { return api->refresh(); }},
    };
    for (const Call &call : calls) {
        for (const std::string &bad : badTokens) {
            // The token is dumped as JSON so control characters show escaped in the failure trace.
            SCOPED_TRACE(std::string(call.path) + " " + json(bad).dump());
            backend->reply("POST", QString::fromLatin1(call.path), 200, {{"data", {{"token", bad}, {"user", user}}}});
            const FormatError error = failureOf<FormatError>(call.run());
            EXPECT_TRUE(error.message().contains(QStringLiteral("token"))) << error.message().toStdString();
            // Unlike a wrong password, a malformed token reply leaves the earlier token in place.
            EXPECT_EQ(storedToken(), signedInToken);
        }
    }
}

// Omitted name and referral are sent as explicit nulls, not left out. The key order is email,
// password, name, referral_token, os, app_version.
TEST_F(AuthOperationsTest, RegisterSendsNullsForMissingNameAndReferral)
{
    wait(api->registerUser(QStringLiteral("bob@example.com"), QStringLiteral("pw-123456")));
    ordered_json body = ordered_json::object();
    body["email"] = "bob@example.com";
    body["password"] = "pw-123456";
    body["name"] = nullptr;
    body["referral_token"] = nullptr;
    body["os"] = expectedOs();
    body["app_version"] = "1.0.2";
    EXPECT_EQ(backend->lastRequest().path, QStringLiteral("/auth/register"));
    EXPECT_EQ(backend->lastRequest().body, body);
    EXPECT_EQ(cachedUser()->email, QStringLiteral("bob@example.com"));
    EXPECT_TRUE(storedToken().has_value());

    // With both optional arguments given, the strings go out as is, and the cached user takes the
    // name from the reply.
    wait(api->registerUser(QStringLiteral("carol@example.com"), QStringLiteral("pw"), QStringLiteral("Carol"),
                           QStringLiteral("ref-1")));
    EXPECT_EQ(backend->lastRequest().body["name"], "Carol");
    EXPECT_EQ(backend->lastRequest().body["referral_token"], "ref-1");
    EXPECT_EQ(cachedUser()->name, QStringLiteral("Carol"));

    // The known email is already registered, so the fake backend's 409 reaches the caller as a
    // plain HttpError.
    const HttpError taken = failureOf<HttpError>(api->registerUser(email(), QStringLiteral("x")));
    EXPECT_EQ(taken.statusCode(), 409);
}

TEST_F(AuthOperationsTest, RefreshReplacesTokenAndCachedUser)
{
    signIn();
    const QString oldToken = *storedToken();
    // The account is renamed on the backend before refreshing. The new name can then only appear
    // in the cache if refresh replaced the cached user from its reply.
    backend->accountByEmail(email())->user["name"] = "Alice Renamed";

    wait(api->refresh());
    const auto &request = backend->lastRequest();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.path, QStringLiteral("/auth/refresh"));
    // Refresh sends no body. It authenticates only through the old bearer token, which it then
    // replaces.
    EXPECT_TRUE(request.rawBody.isEmpty());
    EXPECT_EQ(request.bearerToken(), oldToken);
    EXPECT_NE(storedToken(), oldToken);
    EXPECT_EQ(cachedUser()->name, QStringLiteral("Alice Renamed"));
}

// Revoking every token makes refresh fail with TokenRevokedException. This clears both the token
// and the cached user.
TEST_F(AuthOperationsTest, RefreshRevokedClearsTokenAndCachedUser)
{
    signIn();
    backend->revokeAllTokens();
    failureOf<TokenRevokedException>(api->refresh());
    EXPECT_FALSE(storedToken().has_value());
    EXPECT_FALSE(cachedUserText().has_value());
}

// Any other 401 on refresh stays an HttpError. It drops the token but keeps the cached user, in
// contrast with the revoked case above.
TEST_F(AuthOperationsTest, RefreshRefusedOtherwiseKeepsCachedUser)
{
    signIn();
    backend->reply("POST", QStringLiteral("/auth/refresh"), 401, {{"error", "jwt expired"}});
    EXPECT_EQ(failureOf<HttpError>(api->refresh()).statusCode(), 401);
    EXPECT_FALSE(storedToken().has_value());
    EXPECT_TRUE(cachedUser().has_value());
}

TEST_F(AuthOperationsTest, LogoutIsLocal)
{
    signIn();
    // The request log is emptied first, so any request logout makes would be the only entry.
    backend->clearRequests();
    wait(api->logout());
    EXPECT_TRUE(backend->requests().isEmpty());
    EXPECT_FALSE(storedToken().has_value());
    EXPECT_FALSE(cachedUserText().has_value());
    EXPECT_FALSE(wait(api->isAuthenticated()));
}

// The operations without a reply of their own: exactly what goes over the wire.
TEST_F(AuthOperationsTest, WireFormOfAccountOperations)
{
    signIn();
    const QString token = *storedToken();
    // Builds an ordered_json object with keys in the order given, so each case also fixes the
    // body's key order.
    const auto ordered = [](std::initializer_list<std::pair<const char *, const char *>> pairs) {
        ordered_json body = ordered_json::object();
        for (const auto &[key, value] : pairs)
            body[key] = value;
        return body;
    };
    struct Case {
        std::function<QCoro::Task<void>()> call;
        QByteArray method;
        QString path;
        ordered_json body;
    };
    // A nullptr body means the request must go out with no JSON body at all.
    const std::vector<Case> cases = {
        {[&] { return api->requestPasswordReset(QStringLiteral("a@b.c")); }, "POST", QStringLiteral("/auth/forgot-password"),
         ordered({{"email", "a@b.c"}})},
        {[&] { return api->changePassword(password(), QStringLiteral("new-secret")); }, "POST",
         QStringLiteral("/auth/change-password"),
         ordered({{"old_password", FakeBackend::knownPassword}, {"new_password", "new-secret"}})},
        {[&] { return api->resendVerificationEmail(); }, "POST", QStringLiteral("/auth/resend-verification"), nullptr},
        {[&] { return api->revokeSession(987654321012LL); }, "DELETE", QStringLiteral("/auth/sessions/987654321012"), nullptr},
        {[&] { return api->revokeAllSessions(); }, "DELETE", QStringLiteral("/auth/sessions/all"), nullptr},
    };
    for (const Case &c : cases) {
        // Each route gets a minimal success reply, since these operations return nothing to read.
        backend->reply(c.method, c.path, 200, {{"message", "ok"}});
        wait(c.call());
        const auto &request = backend->lastRequest();
        EXPECT_EQ(request.method, c.method) << c.path.toStdString();
        EXPECT_EQ(request.path, c.path);
        EXPECT_EQ(request.body, c.body) << c.path.toStdString();
        EXPECT_EQ(request.bearerToken(), token) << c.path.toStdString();
        EXPECT_TRUE(request.rawQuery.isEmpty());
    }
    // None of these operations touches the stored token or the cached user.
    EXPECT_EQ(storedToken(), token);
    EXPECT_TRUE(cachedUser().has_value());
}

TEST_F(AuthOperationsTest, SessionsAreListedAsReceived)
{
    signIn();
    // Signing in twice creates two backend sessions, so the list has two entries.
    signIn();
    const json sessions = wait(api->getSessions());
    EXPECT_EQ(backend->lastRequest().method, QByteArray("GET"));
    EXPECT_EQ(backend->lastRequest().path, QStringLiteral("/auth/sessions"));
    ASSERT_EQ(sessions.size(), 2u);
    for (const char *key : {"id", "is_current", "os", "app_version", "device_name", "last_ip", "last_seen_at", "created_at"})
        EXPECT_TRUE(sessions[0].contains(key)) << key;

    // A null "data" reads as an empty list. A list with an element that is not an object is a
    // FormatError.
    backend->reply("GET", QStringLiteral("/auth/sessions"), 200, {{"data", nullptr}});
    EXPECT_EQ(wait(api->getSessions()), json::array());
    backend->reply("GET", QStringLiteral("/auth/sessions"), 200, {{"data", {{{"id", 1}}, "two"}}});
    failureOf<FormatError>(api->getSessions());
}

TEST_F(AuthOperationsTest, ChangeEmailReplacesCachedUser)
{
    signIn();
    // The body order is new_email then current_password. Both the returned user and the cached
    // user take the new address.
    const User changed = wait(api->changeEmail(QStringLiteral("alice@new.example"), password()));
    ordered_json body = ordered_json::object();
    body["new_email"] = "alice@new.example";
    body["current_password"] = FakeBackend::knownPassword;
    EXPECT_EQ(backend->lastRequest().method, QByteArray("PUT"));
    EXPECT_EQ(backend->lastRequest().path, QStringLiteral("/auth/change-email"));
    EXPECT_EQ(backend->lastRequest().body, body);
    EXPECT_EQ(changed.email, QStringLiteral("alice@new.example"));
    EXPECT_EQ(cachedUser()->email, QStringLiteral("alice@new.example"));

    const std::optional<QString> before = cachedUserText();
    // Each reply lacks a readable user object under "data": one puts "user" outside it, one has no
    // user, and one has a non-object user. Each fails without rewriting the cached text.
    for (const json &reply : {json({{"user", {{"id", 1}}}}), json({{"data", {{"ok", true}}}}), json({{"data", {{"user", 5}}}})}) {
        backend->reply("PUT", QStringLiteral("/auth/change-email"), 200, reply);
        failureOf<FormatError>(api->changeEmail(QStringLiteral("x@y.z"), password()));
        EXPECT_EQ(cachedUserText(), before) << reply.dump();
    }
}

TEST_F(AuthOperationsTest, CurrentUserAndItsUpdate)
{
    signIn();
    User user = wait(api->getCurrentUser());
    EXPECT_EQ(backend->lastRequest().method, QByteArray("GET"));
    EXPECT_EQ(backend->lastRequest().path, QStringLiteral("/users/me"));
    EXPECT_EQ(user.email, email());

    // Only name and bio change. The update still sends the whole user.
    user = user.copyWith({.name = QStringLiteral("Alicia"), .bio = QStringLiteral("Hi")});
    const User saved = wait(api->updateUser(user));
    const auto &request = backend->lastRequest();
    EXPECT_EQ(request.method, QByteArray("PUT"));
    EXPECT_EQ(request.path, QStringLiteral("/users/me"));
    // Keys are collected in wire order, so the check fixes all 19 fields and their order, not only
    // their presence.
    std::vector<std::string> keys;
    for (const auto &[key, value] : request.body.items())
        keys.push_back(key);
    const std::vector<std::string> expectedKeys = {
        "id", "email", "name", "avatar_url", "avatar_emoji", "avatar_color", "bio", "status", "username",
        "reputation_score", "trust_level", "badges", "is_verified", "is_local", "email_verified", "last_violation",
        "created_at", "updated_at", "language"};
    EXPECT_EQ(keys, expectedKeys);
    // Converting to plain json drops the ordering, so this compares field values with toJson
    // independently of the key-order check above.
    EXPECT_EQ(json(request.body), user.toJson());
    EXPECT_EQ(saved.name, QStringLiteral("Alicia"));
    EXPECT_EQ(saved.bio, QStringLiteral("Hi"));

    // The form of the update reply: "data" when present, else the body itself.
    backend->reply("PUT", QStringLiteral("/users/me"), 200, backend->accountByEmail(email())->user);
    EXPECT_EQ(wait(api->updateUser(user)).email, email());

    // Wrapping the user under "user" instead of "data" is refused when reading the current user.
    backend->reply("GET", QStringLiteral("/users/me"), 200, {{"user", backend->accountByEmail(email())->user}});
    failureOf<FormatError>(api->getCurrentUser());
}

TEST_F(AuthOperationsTest, CurrentUserIdNeverFails)
{
    signIn();
    EXPECT_EQ(wait(api->getCurrentUserId()), backend->accountByEmail(email())->id);

    backend->reply("GET", QStringLiteral("/users/me"), 500, {{"error", "down"}});
    // getCurrentUserId turns any failure into nullopt. A 500 leaves the token stored.
    EXPECT_EQ(wait(api->getCurrentUserId()), std::nullopt);
    EXPECT_TRUE(storedToken().has_value());

    backend->reply("GET", QStringLiteral("/users/me"), 401, {{"error", "Unauthorized"}});
    // A 401 from the same call removes the token but keeps the cached user.
    EXPECT_EQ(wait(api->getCurrentUserId()), std::nullopt);
    EXPECT_FALSE(storedToken().has_value());
    EXPECT_TRUE(cachedUser().has_value());
}

TEST_F(AuthOperationsTest, CorruptCachedUserGivesNoUserAndStaysStored)
{
    // In order: invalid JSON, an array, a bare string, an id of the wrong type, a user with only
    // an id, and an empty value. Each reads as no user, and the stored text is left exactly as
    // written.
    const QString corrupt[] = {QStringLiteral("{not json"), QStringLiteral("[1,2]"), QStringLiteral("\"text\""),
                               QStringLiteral("{\"id\":\"one\",\"email\":\"a@b.c\"}"), QStringLiteral("{\"id\":1}"),
                               QString()};
    for (const QString &text : corrupt) {
        Preferences::setString(QStringLiteral("cached_user"), text);
        EXPECT_FALSE(cachedUser().has_value()) << text.toStdString();
        EXPECT_EQ(cachedUserText(), text);
    }
    // Once the preference is removed altogether, the result is still no user, just as for corrupt
    // text.
    Preferences::remove(QStringLiteral("cached_user"));
    EXPECT_FALSE(cachedUser().has_value());
}

TEST_F(AuthOperationsTest, IsAuthenticatedFollowsTheStoredToken)
{
    EXPECT_FALSE(wait(api->isAuthenticated()));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Expired five seconds ago. isAuthenticated reports false but leaves the token stored.
    storeToken(FakeBackend::makeJwt({{"exp", now - 5}}));
    EXPECT_FALSE(wait(api->isAuthenticated()));
    EXPECT_TRUE(storedToken().has_value()); // the test never deletes
    // Ten minutes ahead, so the same check now reports true.
    storeToken(FakeBackend::makeJwt({{"exp", now + 600}}));
    EXPECT_TRUE(wait(api->isAuthenticated()));
    EXPECT_EQ(wait(api->getToken()), storedToken());
}

// ---- AuthUserRepository ----

class AuthUserRepositoryTest : public AuthOperationsTest {
protected:
    // The repository wraps the fixture's data source, so its effects show through the same token
    // and cache helpers.
    std::shared_ptr<AuthUserRepository> repository = std::make_shared<AuthUserRepository>(api);
};

TEST_F(AuthUserRepositoryTest, SignInGivesTokenAndUser)
{
    // The repository's result carries the token just stored and the user just cached.
    const AuthResult result = wait(repository->login(email(), password()));
    EXPECT_EQ(storedToken(), result.token);
    EXPECT_EQ(result.user.email, email());
    EXPECT_EQ(cachedUser()->id, result.user.id);

    // Refresh through the repository returns a different token, and that token replaces the stored
    // one.
    const AuthResult refreshed = wait(repository->refresh());
    EXPECT_NE(refreshed.token, result.token);
    EXPECT_EQ(storedToken(), refreshed.token);

    // The use case is built on the repository. Register, the cached user, the authentication check
    // and logout all reach the same stored state.
    AuthUsecase usecase(repository);
    const AuthResult registered = wait(usecase.registerUser(QStringLiteral("dave@example.com"), QStringLiteral("pw")));
    EXPECT_EQ(registered.user.email, QStringLiteral("dave@example.com"));
    EXPECT_EQ(wait(usecase.getCachedUser())->email, QStringLiteral("dave@example.com"));
    EXPECT_TRUE(wait(usecase.isAuthenticated()));
    wait(usecase.logout());
    EXPECT_FALSE(wait(usecase.getToken()).has_value());
}

TEST_F(AuthUserRepositoryTest, StoredAuthStatus)
{
    signIn();
    const QString token = *storedToken();
    // With a valid token stored, the status is built by fetching /users/me, not only from the
    // cache.
    const AuthResult result = wait(repository->getStoredAuthStatus());
    EXPECT_EQ(result.token, token);
    EXPECT_EQ(result.user.email, email());
    EXPECT_EQ(backend->lastRequest().path, QStringLiteral("/users/me"));
}

TEST_F(AuthUserRepositoryTest, StoredAuthStatusWithoutValidTokenDeletesNothing)
{
    // A cached user with no token stored. The check below shows it survives the failure.
    Preferences::setString(QStringLiteral("cached_user"), QStringLiteral("{}"));
    EXPECT_EQ(failureOf<MoxilError>(repository->getStoredAuthStatus()).message(), QStringLiteral("No valid token found"));

    // Expired one second ago. This is refused before any request is sent, and the expired token
    // itself is left stored.
    const QString expired = FakeBackend::makeJwt({{"exp", QDateTime::currentSecsSinceEpoch() - 1}});
    storeToken(expired);
    backend->clearRequests();
    EXPECT_EQ(failureOf<MoxilError>(repository->getStoredAuthStatus()).message(), QStringLiteral("No valid token found"));
    EXPECT_EQ(storedToken(), expired);
    EXPECT_EQ(cachedUserText(), QStringLiteral("{}"));
    EXPECT_TRUE(backend->requests().isEmpty());
}

TEST_F(AuthUserRepositoryTest, StoredAuthStatusSignsOutWhenTheUserCannotBeFetched)
{
    // Unreachable server.
    signIn();
    // Loopback port 1 is expected to refuse the connection. The base URL is put back to the fake
    // backend afterwards for the second half of the test.
    qputenv("MOXIL_API_BASE_URL", "http://127.0.0.1:1/api");
    auto error = failureOf<MoxilError>(repository->getStoredAuthStatus());
    EXPECT_TRUE(error.message().startsWith(QStringLiteral("Failed to fetch user profile: "))) << error.what();
    // The prefix must be followed by the underlying error's text, not stand alone.
    EXPECT_GT(error.message().size(), QStringLiteral("Failed to fetch user profile: ").size());
    // Unlike a missing or expired token, failing to fetch the profile signs out, clearing both the
    // token and the cached user.
    EXPECT_FALSE(storedToken().has_value());
    EXPECT_FALSE(cachedUserText().has_value());
    qputenv("MOXIL_API_BASE_URL", backend->baseUrl().toUtf8());

    // A reply without "data".
    signIn();
    // A 200 reply without "data" also signs out. Its message names the missing key after the same
    // prefix.
    backend->reply("GET", QStringLiteral("/users/me"), 200, {{"message", "ok"}});
    error = failureOf<MoxilError>(repository->getStoredAuthStatus());
    EXPECT_TRUE(error.message().startsWith(QStringLiteral("Failed to fetch user profile: Reply has no \"data\"")))
        << error.what();
    EXPECT_FALSE(storedToken().has_value());
    EXPECT_FALSE(cachedUserText().has_value());
}

TEST_F(AuthUserRepositoryTest, ProfileMembersForward)
{
    signIn();
    // Called through the UserRepository interface, so this checks that the profile members forward
    // to the data source.
    UserRepository &users = *repository;
    User user = wait(users.getCurrentUser());
    user.bio = QStringLiteral("Edited");
    EXPECT_EQ(wait(users.updateUser(user)).bio, QStringLiteral("Edited"));
    // The edit is read back from the backend's own account record, proving it was sent.
    EXPECT_EQ(backend->accountByEmail(email())->user["bio"], "Edited");
}

TEST(DeviceInfo, NamesThePlatformAndVersion)
{
    ordered_json expected = ordered_json::object();
    expected["os"] = expectedOs();
    expected["app_version"] = "1.0.2";
    // Static device info: os then app_version, the same pair appended to the login and register
    // bodies.
    EXPECT_EQ(ApiDataSource::_getDeviceInfo(), expected);
}
