#pragma once

// The signed-in user's own profile.

#include "domain/repositories/user_repository.h"

#include <memory>

namespace moxil {

class GetProfileUsecase {
public:
    explicit GetProfileUsecase(std::shared_ptr<UserRepository> repository);

    QCoro::Task<User> getUserProfile();
    // The backend's copy of the saved profile.
    QCoro::Task<User> updateUserProfile(User user);

private:
    std::shared_ptr<UserRepository> m_repository;
};

} // namespace moxil
