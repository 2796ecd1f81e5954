#pragma once

// Sign-in, registration, session refresh and the stored session.

#include "domain/entities/auth_result.h"
#include "domain/entities/user.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace moxil {

class AuthRepository {
public:
    virtual ~AuthRepository() = default;

    virtual QCoro::Task<AuthResult> login(QString email, QString password) = 0;
    // "register" is a C++ keyword.
    virtual QCoro::Task<AuthResult> registerUser(QString email, QString password,
                                                 std::optional<QString> name = std::nullopt,
                                                 std::optional<QString> referralToken = std::nullopt) = 0;
    virtual QCoro::Task<AuthResult> refresh() = 0;
    virtual QCoro::Task<void> logout() = 0;
    virtual QCoro::Task<void> requestPasswordReset(QString email) = 0;
    virtual QCoro::Task<bool> isAuthenticated() = 0;
    virtual QCoro::Task<std::optional<QString>> getToken() = 0;
    virtual QCoro::Task<std::optional<User>> getCachedUser() = 0;
    // The stored token with the user the backend reports for it. Fails when no valid token is stored, and
    // signs out when the user cannot be fetched.
    virtual QCoro::Task<AuthResult> getStoredAuthStatus() = 0;
};

} // namespace moxil
