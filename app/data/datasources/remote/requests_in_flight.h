#pragma once

// The REST clients' work across the process, for those that wait for it to end.

#include <QStringList>

namespace moxil {

// How many requests of every HttpClient have started and not ended yet. Tests and the app harness wait until
// none is left, or until every one left is one the server holds.
int requestsInFlight();

// How many HttpClient objects exist. A stopping application waits until none is left: their network managers
// and the managers' threads go with the last one.
int httpClientsAlive();

// Who holds each HttpClient that exists, as named when it was made ("an unnamed client" otherwise).
QStringList httpClientHolders();

} // namespace moxil
