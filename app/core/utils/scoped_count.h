#pragma once

// Counts a piece of work in `count` from its start to the end of the scope that holds it (in a coroutine, its
// frame: however it ends), so that tests can wait until none is left.

#include <atomic>

namespace moxil {

class ScopedCount {
public:
    explicit ScopedCount(std::atomic<int> &count)
        : m_count(count)
    {
        ++m_count;
    }
    ~ScopedCount() { --m_count; }
    ScopedCount(const ScopedCount &) = delete;
    ScopedCount &operator=(const ScopedCount &) = delete;

private:
    std::atomic<int> &m_count;
};

} // namespace moxil
