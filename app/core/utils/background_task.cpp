/*
 * Starts coroutines that nobody awaits and keeps count of them while they run. startDetached wraps
 * each task in logFailure, whose locals hold the running count and a tally by kind and name for as
 * long as the coroutine lives; any exception is caught and logged there. runningDetachedTasks and
 * the name queries read those two tallies.
 */
#include "core/utils/background_task.h"
#include "core/utils/log_categories.h"
#include "core/utils/running_detached_tasks.h"
#include "core/utils/scoped_count.h"

#include <QDebug>
#include <QMap>
#include <QMutex>

#include <atomic>
#include <exception>
#include <optional>
#include <utility>

namespace moxil {

namespace {

std::atomic<int> g_running = 0;

// How many tasks of each kind and name run, for a harness that says which of them it still waits for.
QMutex g_namesMutex;
QMap<std::pair<DetachedTaskKind, QString>, int> g_names;

class NamedRun {
public:
    NamedRun(DetachedTaskKind kind, QString what)
        : m_key(kind, std::move(what))
    {
        const QMutexLocker lock(&g_namesMutex);
        ++g_names[m_key];
    }
    ~NamedRun()
    {
        const QMutexLocker lock(&g_namesMutex);
        // A key is dropped when its count reaches zero, so namesOf never lists a finished name.
        if (--g_names[m_key] <= 0)
            g_names.remove(m_key);
    }
    NamedRun(const NamedRun &) = delete;
    NamedRun &operator=(const NamedRun &) = delete;

private:
    std::pair<DetachedTaskKind, QString> m_key;
};

QStringList namesOf(std::optional<DetachedTaskKind> kind)
{
    const QMutexLocker lock(&g_namesMutex);
    QStringList names;
    for (auto it = g_names.cbegin(); it != g_names.cend(); ++it) {
        if (kind && it.key().first != *kind)
            continue;
        // Each name appears once per running task: two running "sync" tasks give "sync" twice, in
        // the map's key order.
        for (int i = 0; i < it.value(); ++i)
            names << it.key().second;
    }
    return names;
}

QCoro::Task<void> logFailure(QCoro::Task<void> task, QString what, DetachedTaskKind kind)
{
    // Both guards live in the coroutine frame, so they are released only once the awaited task has
    // ended, whether it finished or threw.
    const ScopedCount running(g_running);
    const NamedRun named(kind, what);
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

QStringList runningDetachedTaskNames()
{
    return namesOf(std::nullopt);
}

QStringList runningDetachedTaskNames(DetachedTaskKind kind)
{
    return namesOf(kind);
}

void startDetached(QCoro::Task<void> task, QString what, DetachedTaskKind kind)
{
    // Dropping the returned task is what detaches it.
    [[maybe_unused]] auto detached = logFailure(std::move(task), std::move(what), kind);
}

} // namespace moxil
