#pragma once

// The one thread that owns a database connection. Jobs run there one at a time, in the order they were
// queued; `run` is awaited from the UI thread and resumes there, with the job's result or its exception.

#include <QCoroFuture>
#include <QCoroTask>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include "core/utils/errors.h"

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace moxil {

class SqlConnection;

class CacheWorker : public QObject {
    Q_OBJECT
public:
    explicit CacheWorker(QObject *parent = nullptr);
    // Closes the connection on the worker and waits for every queued job.
    ~CacheWorker() override;

    // `job` gets the connection slot: null until a job stores an opened connection in it.
    template<typename Job>
    auto run(Job job) -> QCoro::Task<std::invoke_result_t<Job &, std::unique_ptr<SqlConnection> &>>
    {
        using Result = std::invoke_result_t<Job &, std::unique_ptr<SqlConnection> &>;
        struct Outcome {
            std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> value{};
            std::exception_ptr error;
        };
        auto outcome = std::make_shared<Outcome>();
        QPointer<CacheWorker> self(this);
        QFuture<void> done = QtConcurrent::run(&m_pool, [this, outcome, job = std::move(job)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>)
                    job(m_connection);
                else
                    outcome->value.emplace(job(m_connection));
            } catch (...) {
                outcome->error = std::current_exception();
            }
        });
        co_await done;
        if (outcome->error)
            std::rethrow_exception(outcome->error);
        if (!self)
            throw StateError(QStringLiteral("The local cache was closed"));
        if constexpr (!std::is_void_v<Result>)
            co_return std::move(*outcome->value);
    }

private:
    QThreadPool m_pool;
    std::unique_ptr<SqlConnection> m_connection; // touched only by jobs on the worker
};

} // namespace moxil
