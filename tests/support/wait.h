#pragma once

// Waiting in tests, always inside a GoogleTest assertion (ASSERT_TRUE(eventually(...))):
// - awaitTask runs a task to its end in a nested event loop and gives its result or rethrows its failure. Use
//   it instead of QCoro::waitFor: QCoro 0.8's waitFor never leaves its loop when the task fails after its first
//   suspension (the exception stays in an inner task and the loop is never quit), so a test of a failing
//   request would hang.
// - eventually waits for a condition; settled, detachedTasksEnded, passTimers and drainQueued wait until
//   something that may change nothing has surely run, so a check that nothing changed cannot pass before it did.

#include "core/utils/running_detached_tasks.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace moxil::test {

namespace detail {

template<typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::optional<T> &result, std::exception_ptr &failure)
{
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        failure = std::current_exception();
    }
}

inline QCoro::Task<void> capture(QCoro::Task<void> task, std::exception_ptr &failure)
{
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
}

} // namespace detail

template<typename T>
T awaitTask(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr failure;
    QCoro::waitFor(detail::capture(std::move(task), result, failure));
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

inline void awaitTask(QCoro::Task<void> task)
{
    std::exception_ptr failure;
    QCoro::waitFor(detail::capture(std::move(task), failure));
    if (failure)
        std::rethrow_exception(failure);
}

// Processes events until `check` holds or `timeoutMs` pass; true when it held.
template<typename Check>
bool eventually(Check check, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!check()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Waits until timers of `delayMs` started now have fired, one of each kind an application starts: precise (what
// QTimer::singleShot makes below two seconds) and coarse (a QTimer's default, which Qt moves by up to 5 % of its
// delay to wake up together with others). Timers of one kind and delay fire in the order they were started, so
// every timer of the same delay (or one at least 5 % shorter) started before this call has fired by then,
// however loaded the machine: check after it that something such a timer would have done did not happen. It
// returns as soon as both have fired. A delay of 0 runs what is queued now (zero-delay timers, queued calls)
// instead; `rounds` repeats that for what those queue in turn.
inline bool passTimers(int delayMs, int rounds = 1, int timeoutMs = 10000)
{
    for (int round = 0; round < rounds; ++round) {
        QEventLoop loop;
        int waiting = 0;
        const auto start = [&](Qt::TimerType type) {
            ++waiting;
            QTimer::singleShot(delayMs, type, &loop, [&] {
                if (--waiting == 0)
                    loop.quit();
            });
        };
        start(Qt::PreciseTimer);
        if (delayMs > 0)
            start(Qt::CoarseTimer);
        QTimer::singleShot(delayMs + timeoutMs, &loop, [&loop] { loop.exit(1); });
        const bool fired = loop.exec() == 0;
        // As QTest::qWait does: what was deleted later meanwhile is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!fired)
            return false;
    }
    return true;
}

// Waits until every task started with startDetached has ended: each state holder's handler has dealt with the
// reply it waited for, also a reply it dropped. Check after it that a late reply changed nothing. A fixture's
// tear-down waits for it before the services, cache or backend those tasks use go; the failure names the tasks
// still running.
inline ::testing::AssertionResult detachedTasksEnded(int timeoutMs = 10000)
{
    if (eventually([] { return runningDetachedTasks() == 0; }, timeoutMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "detached tasks still running after " << timeoutMs
                                         << " ms: " << runningDetachedTaskNames().join(QStringLiteral(", ")).toStdString();
}

// Runs what is queued on the event loop now, and what that queues in turn, `rounds` deep.
inline bool drainQueued(int rounds = 3)
{
    return passTimers(0, rounds);
}

// Runs what is queued now and waits until every detached handler has ended, twice over (an ending handler may
// queue more): whatever request the code sent meanwhile has been answered and its reply dealt with.
inline bool settled()
{
    for (int round = 0; round < 2; ++round) {
        if (!drainQueued() || !detachedTasksEnded())
            return false;
    }
    return true;
}

} // namespace moxil::test
