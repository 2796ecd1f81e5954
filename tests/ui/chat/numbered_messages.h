#pragma once

// Conversations for the message list's tests: message `n` of a chat, higher numbers newer, senders alternating
// in runs of three.

#include "domain/entities/message.h"

#include <QList>

namespace moxil::test {

inline Message numbered(int n, const QString &content = QString())
{
    Message m;
    m.id = QStringLiteral("m%1").arg(n);
    m.chatId = QStringLiteral("11");
    m.senderId = 100 + (n / 3) % 4;
    m.content = content.isEmpty() ? QStringLiteral("Message number %1 with a little text").arg(n) : content;
    m.sentAt = DateTime::fromMillis(1'700'000'000'000LL + n * 60'000LL, false);
    MessageSender sender;
    sender.id = m.senderId;
    sender.name = QStringLiteral("User %1").arg(m.senderId);
    sender.username = QStringLiteral("user%1").arg(m.senderId);
    m.sender = sender;
    return m;
}

// Messages first..last, newest first as the state holder keeps them.
inline QList<Message> range(int first, int last)
{
    QList<Message> list;
    for (int n = last; n >= first; --n)
        list.append(numbered(n));
    return list;
}

} // namespace moxil::test
