/*
 * Reads and saves the current user's profile, each call returning the UserRepository's task
 * unchanged, so its failures reach the caller.
 */
#include "domain/usecases/get_profile_usecase.h"

namespace moxil {

GetProfileUsecase::GetProfileUsecase(std::shared_ptr<UserRepository> repository) : m_repository(std::move(repository)) {}

QCoro::Task<User> GetProfileUsecase::getUserProfile()
{
    return m_repository->getCurrentUser();
}

QCoro::Task<User> GetProfileUsecase::updateUserProfile(User user)
{
    return m_repository->updateUser(std::move(user));
}

} // namespace moxil
