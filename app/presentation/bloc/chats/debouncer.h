#pragma once

// A debounce timer over a replaceable clock: every call() cancels the pending action and schedules the new
// one after the delay. The application uses the event loop's timers; tests hand in a clock they advance
// themselves, so debounce rules are checked without waiting.

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QTimer;

namespace moxil {

class DebounceClock {
public:
    virtual ~DebounceClock() = default;
    // Runs `action` once after `delayMs`, unless cancelled first. Handles are never reused.
    virtual int schedule(int delayMs, std::function<void()> action) = 0;
    virtual void cancel(int handle) = 0;
};

// Single-shot QTimers on the calling thread's event loop.
class EventLoopClock final : public DebounceClock {
public:
    EventLoopClock() = default;
    ~EventLoopClock() override;
    int schedule(int delayMs, std::function<void()> action) override;
    void cancel(int handle) override;

    static std::shared_ptr<DebounceClock> shared();

private:
    struct Pending {
        int handle;
        QPointer<QTimer> timer;
    };
    std::vector<Pending> m_pending;
    int m_next = 1;
};

class Debouncer {
public:
    explicit Debouncer(int delayMs, std::shared_ptr<DebounceClock> clock = EventLoopClock::shared());
    ~Debouncer(); // a pending action never runs after its debouncer is gone
    Debouncer(const Debouncer &) = delete;
    Debouncer &operator=(const Debouncer &) = delete;

    void call(std::function<void()> action);
    void cancel();
    bool isPending() const { return m_handle != 0; }
    int delayMs() const { return m_delayMs; }
    void setClock(std::shared_ptr<DebounceClock> clock);

private:
    int m_delayMs;
    std::shared_ptr<DebounceClock> m_clock;
    int m_handle = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace moxil
