#include "core/utils/background_task.h"
#include "core/utils/log_categories.h"
#include "core/utils/running_detached_tasks.h"
#include "core/utils/scoped_count.h"

#include <QDebug>

#include <atomic>
#include <exception>

namespace moxil {

namespace {

std::atomic<int> g_running = 0;

QCoro::Task<void> logFailure(QCoro::Task<void> task, QString what)
{
    const ScopedCount running(g_running);
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        qCDebug(taskLog).noquote() << what + QStringLiteral(": ") + QString::fromUtf8(error.what());
    } catch (...) {
        qCDebug(taskLog).noquote() << what + QStringLiteral(": unknown error");
    }
}

} // namespace

int runningDetachedTasks()
{
    return g_running;
}

void startDetached(QCoro::Task<void> task, QString what)
{
    // Dropping the returned task is what detaches it.
    [[maybe_unused]] auto detached = logFailure(std::move(task), std::move(what));
}

} // namespace moxil
