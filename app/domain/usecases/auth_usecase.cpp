/*
 * Passes each account call straight to the AuthRepository given at construction, moving the
 * arguments in and returning the repository's task unchanged. No result is checked or altered
 * here, so all failure and retry behaviour belongs to the repository.
 */
#include "domain/usecases/auth_usecase.h"

namespace moxil {

// Shares ownership of the repository with any other holder of the same pointer.
AuthUsecase::AuthUsecase(std::shared_ptr<AuthRepository> repository) : m_repository(std::move(repository)) {}

QCoro::Task<AuthResult> AuthUsecase::login(QString email, QString password)
{
    // Returns the repository's task itself rather than awaiting it, so this method adds no
    // coroutine frame of its own.
    return m_repository->login(std::move(email), std::move(password));
}

QCoro::Task<AuthResult> AuthUsecase::registerUser(QString email, QString password, std::optional<QString> name,
                                                  std::optional<QString> referralToken)
{
    // An omitted name or referral token arrives as nullopt from the header's defaults and is
    // passed on as such.
    return m_repository->registerUser(std::move(email), std::move(password), std::move(name),
                                      std::move(referralToken));
}

QCoro::Task<AuthResult> AuthUsecase::refresh()
{
    return m_repository->refresh();
}

QCoro::Task<void> AuthUsecase::logout()
{
    return m_repository->logout();
}

QCoro::Task<void> AuthUsecase::requestPasswordReset(QString email)
{
    return m_repository->requestPasswordReset(std::move(email));
}

QCoro::Task<AuthResult> AuthUsecase::getStoredAuthStatus()
{
    return m_repository->getStoredAuthStatus();
}

QCoro::Task<std::optional<QString>> AuthUsecase::getToken()
{
    return m_repository->getToken();
}

QCoro::Task<std::optional<User>> AuthUsecase::getCachedUser()
{
    return m_repository->getCachedUser();
}

QCoro::Task<bool> AuthUsecase::isAuthenticated()
{
    return m_repository->isAuthenticated();
}

} // namespace moxil
