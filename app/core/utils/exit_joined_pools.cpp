#include "core/utils/exit_joined_pools.h"

#include <QList>
#include <QThreadPool>

#include <mutex>

namespace moxil {

namespace {

std::mutex &registryLock()
{
    static std::mutex lock;
    return lock;
}

QList<QThreadPool *> &registry()
{
    static QList<QThreadPool *> pools;
    return pools;
}

} // namespace

ExitJoinedPool::ExitJoinedPool(QThreadPool &pool)
    : m_pool(pool)
{
    const std::lock_guard guard(registryLock());
    registry().append(&m_pool);
}

ExitJoinedPool::~ExitJoinedPool()
{
    const std::lock_guard guard(registryLock());
    registry().removeOne(&m_pool);
}

int joinExitJoinedPools()
{
    // Held throughout, so that no pool goes away while it is being joined.
    const std::lock_guard guard(registryLock());
    for (QThreadPool *pool : std::as_const(registry()))
        pool->waitForDone(); // waits for the queued work, then ends and waits for every thread of the pool
    return int(registry().size());
}

} // namespace moxil
