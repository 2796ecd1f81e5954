#pragma once

// How many tasks started with startDetached (background_task.h) have not ended yet. Tests wait for it to
// fall to know that a handler has dealt with the reply it waited for, also when dealing with it changed
// nothing.

#include <QStringList>

namespace moxil {

int runningDetachedTasks();
// The names the running tasks were started with, one entry per task.
QStringList runningDetachedTaskNames();

} // namespace moxil
