/*
 * Forwards sign-in, registration, token refresh, sign-out and own-profile calls to the shared
 * ApiDataSource. The three calls that start a session turn the returned JSON payload into an
 * AuthResult through toAuthResult. The other members return the data source's task directly.
 * getStoredAuthStatus is the only member that chains several calls: it checks the stored token,
 * fetches the profile and reads the token again, and it signs out when any of these steps fails.
 */
#include "data/repositories/auth_user_repository.h"

#include "core/utils/errors.h"
#include "data/datasources/remote/api_data_source.h"

namespace moxil {

namespace {

// The sign-in payload was checked by ApiDataSource before it stored anything.
AuthResult toAuthResult(const nlohmann::json &payload)
{
    // at() throws when "token" or "user" is missing, so such a payload fails the whole call
    // instead of yielding an empty result.
    return AuthResult{QString::fromStdString(payload.at("token").get<std::string>()),
                      User::fromJson(payload.at("user"))};
}

} // namespace

AuthUserRepository::AuthUserRepository(std::shared_ptr<ApiDataSource> apiDataSource)
    : m_api(std::move(apiDataSource))
{
}

QCoro::Task<AuthResult> AuthUserRepository::login(QString email, QString password)
{
    const auto api = m_api; // kept alive across the suspension
    co_return toAuthResult(co_await api->login(std::move(email), std::move(password)));
}

QCoro::Task<AuthResult> AuthUserRepository::registerUser(QString email, QString password,
                                                         std::optional<QString> name,
                                                         std::optional<QString> referralToken)
{
    const auto api = m_api;
    co_return toAuthResult(co_await api->registerUser(std::move(email), std::move(password), std::move(name),
                                                      std::move(referralToken)));
}

QCoro::Task<AuthResult> AuthUserRepository::refresh()
{
    const auto api = m_api;
    co_return toAuthResult(co_await api->refresh());
}

QCoro::Task<void> AuthUserRepository::logout()
{
    // This is not a coroutine: the data source's task is handed back as is, and m_api is read
    // once, before anything suspends.
    return m_api->logout();
}

QCoro::Task<void> AuthUserRepository::requestPasswordReset(QString email)
{
    return m_api->requestPasswordReset(std::move(email));
}

QCoro::Task<bool> AuthUserRepository::isAuthenticated()
{
    return m_api->isAuthenticated();
}

QCoro::Task<std::optional<QString>> AuthUserRepository::getToken()
{
    return m_api->getToken();
}

QCoro::Task<std::optional<User>> AuthUserRepository::getCachedUser()
{
    return m_api->getCachedUser();
}

QCoro::Task<AuthResult> AuthUserRepository::getStoredAuthStatus()
{
    // Copied into a local for the same reason as in login, because the repository may be released
    // while this coroutine waits.
    const auto api = m_api;
    if (!co_await api->isAuthenticated())
        throw MoxilError(QStringLiteral("No valid token found"));

    // The message is copied out of the handler because co_await is not allowed inside a catch
    // block, so the logout and the rethrow come after it.
    QString failure;
    try {
        User user = co_await api->getCurrentUser();
        const std::optional<QString> token = co_await api->getToken();
        // This is thrown inside the try, so a token that vanished after the profile fetch takes
        // the same sign-out path as a failed fetch.
        if (!token)
            throw StateError(QStringLiteral("the stored token was removed meanwhile"));
        co_return AuthResult{*token, std::move(user)};
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    co_await api->logout();
    throw MoxilError(QStringLiteral("Failed to fetch user profile: ") + failure);
}

QCoro::Task<User> AuthUserRepository::getCurrentUser()
{
    return m_api->getCurrentUser();
}

QCoro::Task<User> AuthUserRepository::updateUser(User user)
{
    return m_api->updateUser(std::move(user));
}

} // namespace moxil
