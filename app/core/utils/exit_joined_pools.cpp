#include "core/utils/exit_joined_pools.h"

#include <QList>
#include <QThreadPool>

#include <mutex>

namespace moxil {

namespace {

// Both are never destroyed: a pool can be let go of during the exit clean-up itself (the encryption store is held
// by a function-local static that may have been created before them, so it would be destroyed after them).
std::mutex &registryLock()
{
    static auto *lock = new std::mutex;
    return *lock;
}

QList<QThreadPool *> &registry()
{
    static auto *pools = new QList<QThreadPool *>;
    return *pools;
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
