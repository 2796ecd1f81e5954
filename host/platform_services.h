#pragma once

// The platform services the application logic relies on, set up by the host before the logic starts, in a
// fixed order: deep links, secure storage, SQLite, URL launching. The desktop has no file-selection, location
// or sharing services to register here (those are plain Qt inside the logic), and the cloud-messaging core
// and crash reporting are left out: the application never calls them.

#include <QStringList>

namespace moxil {

class SingleInstance;

// False when a service cannot be set up; the program then ends with exit code 1.
bool registerPlatformServices(const QStringList &arguments, SingleInstance *instance);

} // namespace moxil
