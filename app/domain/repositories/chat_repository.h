#pragma once

// The chats the user belongs to, chat look-ups, chat creation, joining, and the chat's territory.
// A chat key is a chat's id, username or address as text.

#include "domain/entities/chat.h"
#include "domain/entities/chat_with_actions.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace moxil {

class ChatRepository {
public:
    virtual ~ChatRepository() = default;

    virtual QCoro::Task<QList<Chat>> getUserChats() = 0;
    virtual QCoro::Task<ChatWithActions> getChatById(QString chatKey) = 0;
    virtual QCoro::Task<ChatWithActions> getChatByUsername(QString username) = 0;
    // The backend takes only name, colour, icon and position: a new chat is always of the map kind and has no
    // description, whatever is given here.
    virtual QCoro::Task<Chat> createChat(QString name, std::optional<QString> description, QString color, QString icon, qint64 type, double latitude, double longitude) = 0;
    virtual QCoro::Task<nlohmann::json> joinChatAsMember(QString chatKey) = 0;
    virtual QCoro::Task<nlohmann::json> getTerritoryData(QString chatKey) = 0;
    virtual QCoro::Task<nlohmann::json> addSquare(QString chatKey, double latitude, double longitude) = 0;
    virtual QCoro::Task<nlohmann::json> attackSquare(QString chatKey, QString squareId) = 0;
    virtual QCoro::Task<nlohmann::json> upgradeSquare(QString chatKey, QString squareId) = 0;
};

} // namespace moxil
