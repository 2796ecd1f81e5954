#pragma once

// Thread pools whose threads must have ended before the process exits: the ones whose threads call into OpenSSL.
// OpenSSL frees each thread's state (random generators, error queue) as that thread ends, and everything else in
// its clean-up at exit; a thread still alive then frees its state after OpenSSL did (a double free) or never (a
// leak). A pool is registered for as long as its ExitJoinedPool lives; every program calls joinExitJoinedPools()
// before main returns.

class QThreadPool;

namespace moxil {

class ExitJoinedPool {
public:
    explicit ExitJoinedPool(QThreadPool &pool);
    ~ExitJoinedPool();
    ExitJoinedPool(const ExitJoinedPool &) = delete;
    ExitJoinedPool &operator=(const ExitJoinedPool &) = delete;

private:
    QThreadPool &m_pool;
};

// Waits until every registered pool is done with its work and its threads have ended; work started later gets a
// new thread. Returns how many pools were joined.
int joinExitJoinedPools();

} // namespace moxil
