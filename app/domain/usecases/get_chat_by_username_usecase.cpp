/*
 * Looks up a chat by username through the ChatRepository in m_repository, returning its task
 * unchanged.
 */
#include "domain/usecases/get_chat_by_username_usecase.h"

namespace moxil {

GetChatByUsernameUsecase::GetChatByUsernameUsecase(std::shared_ptr<ChatRepository> repository) : m_repository(std::move(repository)) {}

QCoro::Task<ChatWithActions> GetChatByUsernameUsecase::execute(QString username)
{
    return m_repository->getChatByUsername(std::move(username));
}

} // namespace moxil
