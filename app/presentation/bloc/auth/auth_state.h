#pragma once

// Events and states of the signed-in state holder (AuthBloc). Plain values without equality: every emitted
// state reaches the listeners, also one equal in content to the state before it.

#include "core/utils/date_time.h"
#include "domain/entities/user.h"

#include <QString>

#include <optional>
#include <variant>

namespace moxil {

struct AppStarted {};
struct LoginRequested {
    QString email;
    QString password;
};
struct RegisterRequested {
    QString email;
    QString password;
    QString name;
    std::optional<QString> referralToken;
};
struct PasswordResetRequestedEvent {
    QString email;
};
struct LogoutRequested {};
struct ForceLogoutReceived {};
struct RefreshUserEvent {};

using AuthEvent = std::variant<AppStarted, LoginRequested, RegisterRequested, PasswordResetRequestedEvent,
                               LogoutRequested, ForceLogoutReceived, RefreshUserEvent>;

struct AuthInitial {};
struct AuthLoading {};
struct Authenticated {
    User user;
};
struct AuthNotAuthenticated {};
struct AuthError {
    QString message;
};
struct AuthInvalidCredentials {};
struct AuthAccountLocked {
    DateTime unlockAt;
};
struct PasswordResetRequested {};

using AuthState = std::variant<AuthInitial, AuthLoading, Authenticated, AuthNotAuthenticated, AuthError,
                               AuthInvalidCredentials, AuthAccountLocked, PasswordResetRequested>;

} // namespace moxil
