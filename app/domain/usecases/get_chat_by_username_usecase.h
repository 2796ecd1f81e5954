#pragma once

// A chat with the user's standing in it, by username or address.

#include "domain/repositories/chat_repository.h"

#include <memory>

namespace moxil {

class GetChatByUsernameUsecase {
public:
    explicit GetChatByUsernameUsecase(std::shared_ptr<ChatRepository> repository);

    QCoro::Task<ChatWithActions> execute(QString username);

private:
    std::shared_ptr<ChatRepository> m_repository;
};

} // namespace moxil
