/*
 * Fetches one page of a chat's messages; limit and offset reach
 * MessageRepository::getMessagesForChat as given, unchecked.
 */
#include "domain/usecases/get_chat_messages_usecase.h"

namespace moxil {

GetChatMessagesUsecase::GetChatMessagesUsecase(std::shared_ptr<MessageRepository> repository) : m_repository(std::move(repository)) {}

QCoro::Task<QList<Message>> GetChatMessagesUsecase::execute(QString chatKey, qint64 limit, qint64 offset)
{
    return m_repository->getMessagesForChat(std::move(chatKey), limit, offset);
}

} // namespace moxil
