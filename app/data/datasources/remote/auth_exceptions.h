#pragma once

// The refusals of sign-in and refresh that the signed-in state holder tells apart from other failures.

#include "core/utils/date_time.h"
#include "core/utils/errors.h"

namespace moxil {

// Sign-in answered 401 with "error" "Invalid credentials".
class InvalidCredentialsException : public MoxilError {
public:
    InvalidCredentialsException();
};

// Sign-in answered 429: too many attempts, the account is locked until `lockedUntil`.
class AccountLockedException : public MoxilError {
public:
    explicit AccountLockedException(DateTime lockedUntil);
    const DateTime &lockedUntil() const { return m_lockedUntil; }

    // "YYYY-MM-DD HH:MM:SS.mmm", with a trailing "Z" for a UTC time.
    static QString formatTime(const DateTime &time);

private:
    DateTime m_lockedUntil;
};

// Refresh answered 401 with "error" "token_revoked": every session was revoked.
class TokenRevokedException : public MoxilError {
public:
    TokenRevokedException();
};

} // namespace moxil
