#include "core/utils/background_task.h"
#include "core/utils/log_categories.h"

#include <QDebug>

#include <exception>

namespace moxil {

namespace {

QCoro::Task<void> logFailure(QCoro::Task<void> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        qCDebug(taskLog).noquote() << what + QStringLiteral(": ") + QString::fromUtf8(error.what());
    } catch (...) {
        qCDebug(taskLog).noquote() << what + QStringLiteral(": unknown error");
    }
}

} // namespace

void startDetached(QCoro::Task<void> task, QString what)
{
    // Dropping the returned task is what detaches it.
    [[maybe_unused]] auto detached = logFailure(std::move(task), std::move(what));
}

} // namespace moxil
