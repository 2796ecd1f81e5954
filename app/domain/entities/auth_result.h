#pragma once

// The token and user that sign-in, registration, refresh and the stored-session check return. Built by the
// authentication operations; it has no JSON reader and no value equality.

#include "domain/entities/user.h"

#include <QString>

namespace moxil {

struct AuthResult {
    QString token; // the bearer token
    User user;
};

} // namespace moxil
