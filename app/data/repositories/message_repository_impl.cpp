/*
 * Implements MessageRepository by forwarding paged reads and sends to ApiDataSource and returning
 * its tasks unchanged.
 */
#include "data/repositories/message_repository_impl.h"

#include "data/datasources/remote/api_data_source.h"

namespace moxil {

MessageRepositoryImpl::MessageRepositoryImpl(std::shared_ptr<ApiDataSource> apiDataSource) : m_api(std::move(apiDataSource)) {}

QCoro::Task<QList<Message>> MessageRepositoryImpl::getMessagesForChat(QString chatKey, qint64 limit, qint64 offset)
{
    // limit and offset go to the data source untouched; no range check happens here.
    return m_api->getMessagesForChat(std::move(chatKey), limit, offset);
}

QCoro::Task<Message> MessageRepositoryImpl::sendMessage(Message message)
{
    return m_api->sendMessage(std::move(message));
}

} // namespace moxil
