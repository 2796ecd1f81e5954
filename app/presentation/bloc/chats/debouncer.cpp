/*
 * EventLoopClock keeps each pending single-shot timer under an increasing handle. Debouncer holds
 * at most one handle of its clock and cancels it before each new schedule. A liveness flag, shared
 * weakly with each scheduled action, lets an action that fires after its debouncer is gone return
 * without touching it.
 */
#include "presentation/bloc/chats/debouncer.h"

#include <QTimer>

#include <algorithm>

namespace moxil {

EventLoopClock::~EventLoopClock()
{
    // QPointer gives null for a timer already deleted, and deleting null does nothing.
    for (Pending &pending : m_pending)
        delete pending.timer.data();
}

int EventLoopClock::schedule(int delayMs, std::function<void()> action)
{
    const int handle = m_next++;
    auto *timer = new QTimer();
    timer->setSingleShot(true);
    timer->setInterval(delayMs);
    // The timer is its own context, so deleting it also removes this connection.
    QObject::connect(timer, &QTimer::timeout, timer, [this, handle, action = std::move(action)] {
        cancel(handle); // deletes the timer later; the action may schedule again
        action();
    });
    m_pending.push_back({ handle, timer });
    timer->start();
    return handle;
}

void EventLoopClock::cancel(int handle)
{
    const auto it
        = std::find_if(m_pending.begin(), m_pending.end(), [handle](const Pending &p) { return p.handle == handle; });
    if (it == m_pending.end())
        return;
    if (it->timer) {
        it->timer->stop();
        // deleteLater rather than delete, because cancel runs from inside this timer's own
        // timeout.
        it->timer->deleteLater();
    }
    m_pending.erase(it);
}

std::shared_ptr<DebounceClock> EventLoopClock::shared()
{
    return std::make_shared<EventLoopClock>();
}

Debouncer::Debouncer(int delayMs, std::shared_ptr<DebounceClock> clock)
    : m_delayMs(delayMs)
    , m_clock(std::move(clock))
{
}

Debouncer::~Debouncer()
{
    *m_alive = false;
    cancel();
}

void Debouncer::call(std::function<void()> action)
{
    cancel();
    std::weak_ptr<bool> alive = m_alive;
    // Example: call(a) then call(b) within the delay cancels a's handle, so only b runs, one delay
    // after the second call.
    const int handle = m_clock->schedule(m_delayMs, [this, alive, action = std::move(action)] {
        if (alive.expired())
            return;
        // Cleared before the action, so isPending() is false inside it and the action may call()
        // again.
        m_handle = 0;
        action();
    });
    m_handle = handle;
}

void Debouncer::cancel()
{
    if (m_handle != 0)
        m_clock->cancel(m_handle);
    m_handle = 0;
}

void Debouncer::setClock(std::shared_ptr<DebounceClock> clock)
{
    // The pending handle belongs to the old clock, so it is cancelled there before the swap.
    cancel();
    m_clock = std::move(clock);
}

} // namespace moxil
