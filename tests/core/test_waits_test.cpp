// The promises of the tests' waiting helpers (support/wait.h) that checks of "nothing happened" rely on.

#include "support/wait.h"

#include "core/utils/background_task.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <qcorotimer.h>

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

// Ends when the running `timer` times out. (Awaited as a timer: awaiting QTimer::timeout as a signal binds a
// reference to its private-signal tag, which Qt passes as null.)
QCoro::Task<void> untilTimeout(QTimer *timer)
{
    co_await timer;
}

// A tear-down that waits for the detached tasks fails naming the ones that do not end, and passes once they did;
// a task waiting for the user is told apart by the kind it was started with, not by its name.
TEST(TestWaitsTest, DetachedTasksEndedNamesTheTasksStillRunning)
{
    ASSERT_TRUE(detachedTasksEnded());
    QTimer work;
    QTimer user;
    for (QTimer *timer : { &work, &user }) {
        timer->setSingleShot(true);
        timer->start(std::chrono::hours(1)); // restarted below to end the tasks
    }
    startDetached(untilTimeout(&work), QStringLiteral("Loading the wallet"));
    startDetached(untilTimeout(&user), QStringLiteral("Opening a page"), DetachedTaskKind::waitsForUser);
    EXPECT_EQ(runningDetachedTaskNames(DetachedTaskKind::work), QStringList { QStringLiteral("Loading the wallet") });
    EXPECT_EQ(runningDetachedTaskNames(DetachedTaskKind::waitsForUser), QStringList { QStringLiteral("Opening a page") });

    const ::testing::AssertionResult running = detachedTasksEnded(50);
    EXPECT_FALSE(running);
    EXPECT_NE(std::string(running.message()).find("Loading the wallet, Opening a page"), std::string::npos)
        << running.message();

    work.start(0);
    user.start(0);
    EXPECT_TRUE(detachedTasksEnded());
    EXPECT_TRUE(runningDetachedTaskNames().isEmpty());
}

} // namespace
} // namespace moxil::test
