#pragma once

// One page of a chat's messages.

#include "domain/repositories/message_repository.h"

#include <memory>

namespace moxil {

class GetChatMessagesUsecase {
public:
    explicit GetChatMessagesUsecase(std::shared_ptr<MessageRepository> repository);

    QCoro::Task<QList<Message>> execute(QString chatKey, qint64 limit, qint64 offset);

private:
    std::shared_ptr<MessageRepository> m_repository;
};

} // namespace moxil
