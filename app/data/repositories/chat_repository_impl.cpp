/*
 * Implements ChatRepository by returning the shared ApiDataSource's task for each call. Only
 * createChat reshapes its arguments: it passes on the name, color, icon and coordinates, and it
 * does not pass on description and type.
 */
#include "data/repositories/chat_repository_impl.h"

#include "data/datasources/remote/api_data_source.h"

namespace moxil {

ChatRepositoryImpl::ChatRepositoryImpl(std::shared_ptr<ApiDataSource> apiDataSource) : m_api(std::move(apiDataSource)) {}

QCoro::Task<QList<Chat>> ChatRepositoryImpl::getUserChats()
{
    // Each member is a plain function returning the data source's task, so a failure raised by
    // ApiDataSource reaches the caller unchanged.
    return m_api->getUserChats();
}

QCoro::Task<ChatWithActions> ChatRepositoryImpl::getChatById(QString chatKey)
{
    return m_api->getChatById(std::move(chatKey));
}

QCoro::Task<ChatWithActions> ChatRepositoryImpl::getChatByUsername(QString username)
{
    return m_api->getChatByUsername(std::move(username));
}

QCoro::Task<Chat> ChatRepositoryImpl::createChat(QString name, std::optional<QString> description, QString color,
                                                 QString icon, qint64 type, double latitude, double longitude)
{
    // The REST operation always sends no description and the map kind.
    Q_UNUSED(description);
    Q_UNUSED(type);
    return m_api->createChat(std::move(name), std::move(color), std::move(icon), latitude, longitude);
}

// The JSON answers of the join, territory and square operations come back raw; no model type is
// applied here.
QCoro::Task<nlohmann::json> ChatRepositoryImpl::joinChatAsMember(QString chatKey)
{
    return m_api->joinChatAsMember(std::move(chatKey));
}

QCoro::Task<nlohmann::json> ChatRepositoryImpl::getTerritoryData(QString chatKey)
{
    return m_api->getTerritoryData(std::move(chatKey));
}

QCoro::Task<nlohmann::json> ChatRepositoryImpl::addSquare(QString chatKey, double latitude, double longitude)
{
    return m_api->addSquare(std::move(chatKey), latitude, longitude);
}

QCoro::Task<nlohmann::json> ChatRepositoryImpl::attackSquare(QString chatKey, QString squareId)
{
    return m_api->attackSquare(std::move(chatKey), std::move(squareId));
}

QCoro::Task<nlohmann::json> ChatRepositoryImpl::upgradeSquare(QString chatKey, QString squareId)
{
    return m_api->upgradeSquare(std::move(chatKey), std::move(squareId));
}

} // namespace moxil
