#pragma once

// Runs a task to its end in a nested event loop and gives its result or rethrows its failure.
//
// Use this instead of QCoro::waitFor: QCoro 0.8's waitFor never leaves its loop when the task fails after
// its first suspension (the exception stays in an inner task and the loop is never quit), so a test of a
// failing request would hang.

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTest>

#include <exception>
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

} // namespace moxil::test
