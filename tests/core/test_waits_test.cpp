// The promises of the tests' waiting helpers (support/wait.h) that checks of "nothing happened" rely on.

#include "support/wait.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace moxil::test {
namespace {

// Qt moves a coarse timer's deadline by up to 5 % of its delay towards a round fraction of the second (for 400 ms,
// a multiple of 200 ms within 20 ms): where the deadline falls in that cycle decides whether it fires early or
// late. This runs until the monotonic clock the timers use is `phaseMs` into such a cycle.
void waitForPhase(int phaseMs, int cycleMs)
{
    using namespace std::chrono;
    while (duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() % cycleMs != phaseMs) { }
}

TEST(TestWaitsTest, PassTimersReturnsAfterATimerOfTheSameDelayStartedBefore)
{
    constexpr int delayMs = 400;
    constexpr int cycleMs = 200;
    struct Kind {
        const char *name;
        Qt::TimerType type;
    };
    const Kind kinds[] = { { "coarse (a QTimer's default)", Qt::CoarseTimer }, { "precise", Qt::PreciseTimer } };
    for (const Kind &kind : kinds) {
        for (int phase = 0; phase < cycleMs; phase += 50) {
            SCOPED_TRACE(::testing::Message() << kind.name << " timer started " << phase << " ms into the cycle");
            waitForPhase(phase, cycleMs);
            auto fired = std::make_shared<bool>(false);
            QTimer timer;
            timer.setSingleShot(true);
            timer.setTimerType(kind.type);
            QObject::connect(&timer, &QTimer::timeout, [fired] { *fired = true; });
            timer.start(delayMs);
            ASSERT_TRUE(passTimers(delayMs));
            EXPECT_TRUE(*fired);
        }
    }
}

} // namespace
} // namespace moxil::test
