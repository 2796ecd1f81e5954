/*
 * Lists the user's chats by returning ChatRepository::getUserChats's task unchanged.
 */
#include "domain/usecases/get_chats_usecase.h"

namespace moxil {

GetChatsUsecase::GetChatsUsecase(std::shared_ptr<ChatRepository> repository) : m_repository(std::move(repository)) {}

QCoro::Task<QList<Chat>> GetChatsUsecase::execute()
{
    return m_repository->getUserChats();
}

} // namespace moxil
