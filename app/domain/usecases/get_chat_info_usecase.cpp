/*
 * Fetches a chat by its key through ChatRepository::getChatById, returning that task unchanged.
 */
#include "domain/usecases/get_chat_info_usecase.h"

namespace moxil {

GetChatInfoUsecase::GetChatInfoUsecase(std::shared_ptr<ChatRepository> repository) : m_repository(std::move(repository)) {}

QCoro::Task<ChatWithActions> GetChatInfoUsecase::execute(QString chatKey)
{
    return m_repository->getChatById(std::move(chatKey));
}

} // namespace moxil
