#pragma once

// The per-chat broadcast channels of the local cache. A channel is made the first time somebody asks for
// a chat's stream and lives as long as the cache; a push reaches only the receivers connected at that
// moment and nothing is replayed, so a follower reads the current state first and then connects.

#include "domain/entities/chat.h"
#include "domain/entities/message.h"

#include <QList>
#include <QObject>
#include <QString>

namespace moxil {

// The newest 50 messages of one chat, newest first, after every write to that chat's messages.
class MessagesChannel : public QObject {
    Q_OBJECT
public:
    explicit MessagesChannel(const QString &chatId, QObject *parent = nullptr) : QObject(parent), m_chatId(chatId) {}
    const QString &chatId() const { return m_chatId; }

signals:
    void pushed(const QList<moxil::Message> &messages);

private:
    QString m_chatId;
};

// The very chat value given to `upsertChat` for this chat.
class ChatInfoChannel : public QObject {
    Q_OBJECT
public:
    explicit ChatInfoChannel(const QString &chatId, QObject *parent = nullptr) : QObject(parent), m_chatId(chatId) {}
    const QString &chatId() const { return m_chatId; }

signals:
    void pushed(const moxil::Chat &chat);

private:
    QString m_chatId;
};

} // namespace moxil
