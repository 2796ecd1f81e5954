#pragma once

// Fire-and-forget work. A task that nobody awaits keeps running to its end (QCoro frees it then); its failure
// would vanish with it, so startDetached writes the failure to the debug log instead.

#include "core/utils/detached_task_kind.h"

#include <QCoroTask>
#include <QString>

namespace moxil {

// Starts `task` (already running: QCoro tasks start eagerly) and lets it finish on its own. A failure is
// logged as one debug line, "<what>: <error>". `kind` says whether it waits for the user.
void startDetached(QCoro::Task<void> task, QString what = QStringLiteral("Background task failed"),
    DetachedTaskKind kind = DetachedTaskKind::work);

} // namespace moxil
