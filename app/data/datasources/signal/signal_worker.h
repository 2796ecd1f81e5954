#pragma once

// Runs a function on the encryption database's worker thread and resumes the awaiting coroutine on its own
// thread. Exceptions are carried across by hand: QtConcurrent would wrap anything that is not a QException.
//
// Callers pass a named lambda (`auto work = [...] {...}; co_await runOnWorker(pool, std::move(work));`):
// GCC 12 destroys a capturing lambda temporary that appears inside a co_await expression twice.

#include <QCoroFuture>
#include <QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace moxil {

template<typename F> QCoro::Task<std::invoke_result_t<F>> runOnWorker(QThreadPool &pool, F fn)
{
    using R = std::invoke_result_t<F>;
    struct Outcome {
        std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> value {};
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    auto job = [outcome, fn = std::move(fn)]() mutable {
        // Moved into a local so that what it captured is released here, before the caller resumes: the
        // library's reference counts are not atomic.
        F local = std::move(fn);
        try {
            if constexpr (std::is_void_v<R>)
                local();
            else
                outcome->value.emplace(local());
        } catch (...) {
            outcome->error = std::current_exception();
        }
    };
    QFuture<void> future = QtConcurrent::run(&pool, std::move(job));
    co_await future;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<R>)
        co_return std::move(*outcome->value);
}

} // namespace moxil
