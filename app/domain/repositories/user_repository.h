#pragma once

// The signed-in user's own profile.

#include "domain/entities/user.h"

#include <QCoroTask>

namespace moxil {

class UserRepository {
public:
    virtual ~UserRepository() = default;

    virtual QCoro::Task<User> getCurrentUser() = 0;
    // Returns the backend's copy of the saved user.
    virtual QCoro::Task<User> updateUser(User user) = 0;
};

} // namespace moxil
