#pragma once

// The chats the user belongs to.

#include "domain/repositories/chat_repository.h"

#include <memory>

namespace moxil {

class GetChatsUsecase {
public:
    explicit GetChatsUsecase(std::shared_ptr<ChatRepository> repository);

    QCoro::Task<QList<Chat>> execute();

private:
    std::shared_ptr<ChatRepository> m_repository;
};

} // namespace moxil
