#pragma once

// Paging through a chat's messages and sending one.

#include "domain/entities/message.h"

#include <QCoroTask>
#include <QList>
#include <QString>


namespace moxil {

class MessageRepository {
public:
    virtual ~MessageRepository() = default;

    virtual QCoro::Task<QList<Message>> getMessagesForChat(QString chatKey, qint64 limit, qint64 offset) = 0;
    // The server's copy, with its id.
    virtual QCoro::Task<Message> sendMessage(Message message) = 0;
};

} // namespace moxil
