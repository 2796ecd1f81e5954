/*
 * Declares ChatRepositoryImpl, the ChatRepository implementation that holds a shared ApiDataSource
 * and overrides each chat, membership and territory operation.
 */
#pragma once

// ChatRepository over ApiDataSource: every member is one REST operation, results and failures unchanged.

#include "domain/repositories/chat_repository.h"

#include <memory>

namespace moxil {

// The forward declaration keeps the data source's header out of this one; the source file includes
// it.
class ApiDataSource;

class ChatRepositoryImpl final : public ChatRepository {
public:
    explicit ChatRepositoryImpl(std::shared_ptr<ApiDataSource> apiDataSource);

    QCoro::Task<QList<Chat>> getUserChats() override;
    QCoro::Task<ChatWithActions> getChatById(QString chatKey) override;
    QCoro::Task<ChatWithActions> getChatByUsername(QString username) override;
    // Takes the interface's full argument list, description and type included, although the
    // implementation forwards only the rest.
    QCoro::Task<Chat> createChat(QString name, std::optional<QString> description, QString color, QString icon, qint64 type, double latitude, double longitude) override;
    QCoro::Task<nlohmann::json> joinChatAsMember(QString chatKey) override;
    QCoro::Task<nlohmann::json> getTerritoryData(QString chatKey) override;
    QCoro::Task<nlohmann::json> addSquare(QString chatKey, double latitude, double longitude) override;
    QCoro::Task<nlohmann::json> attackSquare(QString chatKey, QString squareId) override;
    QCoro::Task<nlohmann::json> upgradeSquare(QString chatKey, QString squareId) override;

private:
    std::shared_ptr<ApiDataSource> m_api;
};

} // namespace moxil
