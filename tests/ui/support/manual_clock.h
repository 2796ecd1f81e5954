#pragma once

#include "presentation/bloc/chats/debouncer.h"

#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <vector>

namespace moxil::test {

// A clock that moves only when told: due actions run inside advance(), in order of their due time.
class ManualClock final : public DebounceClock {
public:
    int schedule(int delayMs, std::function<void()> action) override
    {
        const int handle = m_next++;
        m_pending.push_back({ handle, m_now + delayMs, std::move(action) });
        return handle;
    }
    void cancel(int handle) override
    {
        m_pending.erase(
            std::remove_if(m_pending.begin(), m_pending.end(), [handle](const Entry &e) { return e.handle == handle; }),
            m_pending.end());
    }
    void advance(int ms)
    {
        const qint64 target = m_now + ms;
        for (;;) {
            // Recomputed on each pass, so actions scheduled by a running action are found too;
            // equal times run in scheduling order.
            auto due = std::min_element(
                m_pending.begin(), m_pending.end(), [](const Entry &a, const Entry &b) { return a.at < b.at; });
            if (due == m_pending.end() || due->at > target)
                break;
            // Set before the action runs, so anything it schedules counts from its own due time.
            m_now = due->at;
            // Moved out and erased first, so the action may call schedule() or cancel() without
            // spoiling the iterator.
            auto action = std::move(due->action);
            m_pending.erase(due);
            action();
        }
        m_now = target;
    }
    int pendingCount() const { return int(m_pending.size()); }

private:
    struct Entry {
        int handle;
        qint64 at;
        std::function<void()> action;
    };
    std::vector<Entry> m_pending;
    qint64 m_now = 0;
    int m_next = 1;
};

} // namespace moxil::test
