#pragma once

// MessageRepository over ApiDataSource: every member is one REST operation, results and failures unchanged.

#include "domain/repositories/message_repository.h"

#include <memory>

namespace moxil {

class ApiDataSource;

class MessageRepositoryImpl final : public MessageRepository {
public:
    explicit MessageRepositoryImpl(std::shared_ptr<ApiDataSource> apiDataSource);

    QCoro::Task<QList<Message>> getMessagesForChat(QString chatKey, qint64 limit, qint64 offset) override;
    QCoro::Task<Message> sendMessage(Message message) override;

private:
    std::shared_ptr<ApiDataSource> m_api;
};

} // namespace moxil
