/*
 * Implements HeldWallClock by defining clock_gettime, gettimeofday and time in the program itself.
 * While g_held is set, real-time readings come from g_heldMicros; every other call reaches the C
 * library's clock_gettime through dlsym(RTLD_NEXT). gettimeofday and time read through the
 * clock_gettime defined here, so all three agree.
 */
#include "support/held_wall_clock.h"

#include <dlfcn.h>
#include <sys/time.h>
#include <time.h>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<bool> g_held = false;
std::atomic<std::int64_t> g_heldMicros = 0;

using ClockGetTime = int (*)(clockid_t, timespec *);

int realClockGetTime(clockid_t clock, timespec *at)
{
    // Looked up once. Without a next definition there is no clock to hand over to, and the process
    // aborts.
    static const auto real = reinterpret_cast<ClockGetTime>(dlsym(RTLD_NEXT, "clock_gettime"));
    if (!real)
        std::abort();
    return real(clock, at);
}

bool isWallClock(clockid_t clock)
{
    // Monotonic and CPU-time clocks pass through, so timers keep running while the wall clock is
    // held.
    return clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE;
}

std::int64_t heldMicros()
{
    return g_heldMicros.load(std::memory_order_acquire);
}

std::int64_t readWallClockMicros()
{
    timespec at {};
    realClockGetTime(CLOCK_REALTIME, &at);
    // A reading of 1 s and 500000000 ns gives 1500000 µs.
    return std::int64_t(at.tv_sec) * 1'000'000 + at.tv_nsec / 1000;
}

} // namespace

// The C library's real-time clock functions, answered here while a clock is held.
extern "C" int clock_gettime(clockid_t clock, timespec *at) noexcept
{
    if (isWallClock(clock) && g_held.load(std::memory_order_acquire)) {
        const std::int64_t micros = heldMicros();
        at->tv_sec = time_t(micros / 1'000'000);
        // The remainder goes back to nanoseconds: 1500000 µs gives 1 s and 500000000 ns.
        at->tv_nsec = long(micros % 1'000'000) * 1000;
        return 0;
    }
    return realClockGetTime(clock, at);
}

extern "C" int gettimeofday(timeval *at, void *) noexcept
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    at->tv_sec = now.tv_sec;
    at->tv_usec = now.tv_nsec / 1000;
    return 0;
}

extern "C" time_t time(time_t *at) noexcept
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    if (at)
        *at = now.tv_sec;
    return now.tv_sec;
}

namespace moxil::test {

HeldWallClock::HeldWallClock()
{
    // The moment is stored before the flag is raised, so a reader that sees held also sees the
    // seeded value.
    g_heldMicros.store(readWallClockMicros(), std::memory_order_release);
    g_held.store(true, std::memory_order_release);
}

HeldWallClock::~HeldWallClock()
{
    g_held.store(false, std::memory_order_release);
}

std::int64_t HeldWallClock::micros() const
{
    return heldMicros();
}

void HeldWallClock::set(std::int64_t micros)
{
    g_heldMicros.store(micros, std::memory_order_release);
}

} // namespace moxil::test
