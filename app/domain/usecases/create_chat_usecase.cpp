/*
 * Creates a chat by passing the caller's fields to ChatRepository::createChat, with nullopt for
 * the description and Chat::mapType for the kind.
 */
#include "domain/usecases/create_chat_usecase.h"

namespace moxil {

CreateChatUsecase::CreateChatUsecase(std::shared_ptr<ChatRepository> repository) : m_repository(std::move(repository))
{
}

QCoro::Task<Chat> CreateChatUsecase::execute(QString name, QString color, QString icon, double latitude,
                                             double longitude)
{
    return m_repository->createChat(std::move(name), std::nullopt, std::move(color), std::move(icon), Chat::mapType,
                                    latitude, longitude);
}

} // namespace moxil
