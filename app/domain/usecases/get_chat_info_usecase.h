#pragma once

// A chat with the user's standing in it, by chat key.

#include "domain/repositories/chat_repository.h"

#include <memory>

namespace moxil {

class GetChatInfoUsecase {
public:
    explicit GetChatInfoUsecase(std::shared_ptr<ChatRepository> repository);

    QCoro::Task<ChatWithActions> execute(QString chatKey);

private:
    std::shared_ptr<ChatRepository> m_repository;
};

} // namespace moxil
