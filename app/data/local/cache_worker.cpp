#include "data/local/cache_worker.h"

#include "data/local/sql_connection.h"

namespace moxil {

CacheWorker::CacheWorker(QObject *parent) : QObject(parent)
{
    // One thread that never expires, so the connection always lives on the same thread.
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
}

CacheWorker::~CacheWorker()
{
    m_pool.start([this] { m_connection.reset(); });
    m_pool.waitForDone();
}

} // namespace moxil
