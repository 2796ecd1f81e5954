#pragma once

// The wall clock of this process held at a moment of the test's choosing: while a HeldWallClock lives, every
// reading of the real-time clock (QDateTime, DateTime::now, std::chrono::system_clock, time(), gettimeofday)
// gives that moment, and only set() or advance() moves it. Monotonic clocks go on, so timers, timeouts and
// QElapsedTimer keep running. Two pictures of a page that shows the time, taken a minute apart, agree; a value
// that turns at a moment can be checked just before and just at it.
//
// It works by defining the C library's real-time clock functions in the test program itself, which the dynamic
// linker prefers to the library's for every caller in the process (Qt, the C++ library); while no clock is
// held they hand over to the library's.

#include <cstdint>

namespace moxil::test {

class HeldWallClock {
public:
    // Holds the clock at its current reading.
    HeldWallClock();
    ~HeldWallClock();
    HeldWallClock(const HeldWallClock &) = delete;
    HeldWallClock &operator=(const HeldWallClock &) = delete;

    // Microseconds since the Unix epoch.
    std::int64_t micros() const;
    void set(std::int64_t micros);
    void advance(std::int64_t micros) { set(this->micros() + micros); }
};

} // namespace moxil::test
