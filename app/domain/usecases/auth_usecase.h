/*
 * A thin layer over AuthRepository that the signed-in state holder calls instead of the
 * repository. It holds the repository through a shared pointer and adds no state or checks of its
 * own. The repository's ordering and failure rules therefore apply unchanged.
 */
#pragma once

// What the signed-in state holder asks of the account: each member forwards to the AuthRepository.

#include "domain/repositories/auth_repository.h"

#include <memory>

namespace moxil {

class AuthUsecase {
public:
    explicit AuthUsecase(std::shared_ptr<AuthRepository> repository);

    QCoro::Task<AuthResult> login(QString email, QString password);
    // These defaults mirror those on AuthRepository::registerUser, so callers can omit name and
    // referral token at either level.
    QCoro::Task<AuthResult> registerUser(QString email, QString password, std::optional<QString> name = std::nullopt,
                                         std::optional<QString> referralToken = std::nullopt);
    QCoro::Task<AuthResult> refresh();
    QCoro::Task<void> logout();
    QCoro::Task<void> requestPasswordReset(QString email);
    QCoro::Task<AuthResult> getStoredAuthStatus();
    QCoro::Task<std::optional<QString>> getToken();
    QCoro::Task<std::optional<User>> getCachedUser();
    QCoro::Task<bool> isAuthenticated();

private:
    // The only state, set once in the constructor.
    std::shared_ptr<AuthRepository> m_repository;
};

} // namespace moxil
