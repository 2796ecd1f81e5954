#pragma once

// Sends a message; the result is the server's copy.

#include "domain/repositories/message_repository.h"

#include <memory>

namespace moxil {

class SendMessageUsecase {
public:
    explicit SendMessageUsecase(std::shared_ptr<MessageRepository> repository);

    QCoro::Task<Message> execute(Message message);

private:
    std::shared_ptr<MessageRepository> m_repository;
};

} // namespace moxil
