#include "core/utils/background_task.h"
#include "core/utils/log_categories.h"
#include "core/utils/running_detached_tasks.h"
#include "core/utils/scoped_count.h"

#include <QDebug>
#include <QMap>
#include <QMutex>

#include <atomic>
#include <exception>

namespace moxil {

namespace {

std::atomic<int> g_running = 0;

// How many tasks of each name run, for a harness that says which of them it still waits for.
QMutex g_namesMutex;
QMap<QString, int> g_names;

class NamedRun {
public:
    explicit NamedRun(QString what)
        : m_what(std::move(what))
    {
        const QMutexLocker lock(&g_namesMutex);
        ++g_names[m_what];
    }
    ~NamedRun()
    {
        const QMutexLocker lock(&g_namesMutex);
        if (--g_names[m_what] <= 0)
            g_names.remove(m_what);
    }
    NamedRun(const NamedRun &) = delete;
    NamedRun &operator=(const NamedRun &) = delete;

private:
    QString m_what;
};

QCoro::Task<void> logFailure(QCoro::Task<void> task, QString what)
{
    const ScopedCount running(g_running);
    const NamedRun named(what);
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
    const QMutexLocker lock(&g_namesMutex);
    QStringList names;
    for (auto it = g_names.cbegin(); it != g_names.cend(); ++it) {
        for (int i = 0; i < it.value(); ++i)
            names << it.key();
    }
    return names;
}

void startDetached(QCoro::Task<void> task, QString what)
{
    // Dropping the returned task is what detaches it.
    [[maybe_unused]] auto detached = logFailure(std::move(task), std::move(what));
}

} // namespace moxil
