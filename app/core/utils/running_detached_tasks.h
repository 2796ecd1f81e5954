#pragma once

// How many tasks started with startDetached (background_task.h) have not ended yet. Tests wait for it to
// fall to know that a handler has dealt with the reply it waited for, also when dealing with it changed
// nothing.

#include "core/utils/detached_task_kind.h"

#include <QStringList>

namespace moxil {

int runningDetachedTasks();
// The names the running tasks were started with, one entry per task.
QStringList runningDetachedTaskNames();
// The same, of the running tasks of one kind.
QStringList runningDetachedTaskNames(DetachedTaskKind kind);

} // namespace moxil
