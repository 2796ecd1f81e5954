#pragma once

// The account and own-profile repository over ApiDataSource; the registry registers it under both
// AuthRepository and UserRepository.

#include "domain/repositories/auth_repository.h"
#include "domain/repositories/user_repository.h"

#include <memory>

namespace moxil {

class ApiDataSource;

class AuthUserRepository final : public AuthRepository, public UserRepository {
public:
    explicit AuthUserRepository(std::shared_ptr<ApiDataSource> apiDataSource);

    QCoro::Task<AuthResult> login(QString email, QString password) override;
    QCoro::Task<AuthResult> registerUser(QString email, QString password, std::optional<QString> name = std::nullopt,
                                         std::optional<QString> referralToken = std::nullopt) override;
    QCoro::Task<AuthResult> refresh() override;
    QCoro::Task<void> logout() override;
    QCoro::Task<void> requestPasswordReset(QString email) override;
    QCoro::Task<bool> isAuthenticated() override;
    QCoro::Task<std::optional<QString>> getToken() override;
    QCoro::Task<std::optional<User>> getCachedUser() override;
    // Fails with "No valid token found" (nothing deleted) without a valid token; when the user cannot be
    // fetched, or the token vanished meanwhile, signs out and fails with "Failed to fetch user profile: ...".
    QCoro::Task<AuthResult> getStoredAuthStatus() override;

    QCoro::Task<User> getCurrentUser() override;
    QCoro::Task<User> updateUser(User user) override;

private:
    std::shared_ptr<ApiDataSource> m_api;
};

} // namespace moxil
