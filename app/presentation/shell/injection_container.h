#pragma once

// Fills the service registry `sl` at start-up. The long-lived services (the cache, the HTTP and REST clients,
// the socket link, synchronisation, direct messages, the repositories and the app-wide state holders) are
// singletons; use cases and per-page state holders are factories. Registration order is fixed and shows the
// dependency order; nothing is built before its first request except the cache, which is opened first.

#include <QCoroTask>

namespace moxil {

class LocalDatabase;
class ServiceLocator;

// Opens the process-wide cache (LocalDatabase::instance().init()) and then registers everything in `sl`.
QCoro::Task<void> initServiceLocator();

// Registers everything in `locator` around an already opened cache; initServiceLocator() uses it, tests call
// it with a locator and a cache of their own.
void registerServices(ServiceLocator &locator, LocalDatabase &database);

} // namespace moxil
