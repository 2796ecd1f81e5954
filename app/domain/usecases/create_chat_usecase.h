#pragma once

// Creates a chat on the map: always the map kind, never with a description.

#include "domain/repositories/chat_repository.h"

#include <memory>

namespace moxil {

class CreateChatUsecase {
public:
    explicit CreateChatUsecase(std::shared_ptr<ChatRepository> repository);

    // `latitude` and `longitude` are the centre of the chosen square.
    QCoro::Task<Chat> execute(QString name, QString color, QString icon, double latitude, double longitude);

private:
    std::shared_ptr<ChatRepository> m_repository;
};

} // namespace moxil
