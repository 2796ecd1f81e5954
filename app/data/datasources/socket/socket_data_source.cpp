#include "data/datasources/socket/socket_data_source.h"

#include "data/datasources/remote/api_data_source.h"

namespace moxil {

SocketDataSource::SocketDataSource(ApiDataSource &api, QObject *parent)
    : QObject(parent)
    , m_api(api)
{
}

SocketDataSource::~SocketDataSource() = default;

void SocketDataSource::connect() {}
void SocketDataSource::disconnect() {}
void SocketDataSource::registerUser(qint64) {}
void SocketDataSource::joinChat(const QString &) {}
void SocketDataSource::leaveChat(std::optional<QString>) {}
bool SocketDataSource::isConnected() const { return false; }

} // namespace moxil
