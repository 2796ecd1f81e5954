/*
 * Sends a message by handing it to MessageRepository::sendMessage and returning that task
 * unchanged.
 */
#include "domain/usecases/send_message_usecase.h"

namespace moxil {

SendMessageUsecase::SendMessageUsecase(std::shared_ptr<MessageRepository> repository) : m_repository(std::move(repository)) {}

QCoro::Task<Message> SendMessageUsecase::execute(Message message)
{
    return m_repository->sendMessage(std::move(message));
}

} // namespace moxil
