#pragma once

// How many requests of every HttpClient in the process have started and not ended yet. Tests and the app
// harness wait until none is left, or until every one left is one the server holds.

namespace moxil {

int requestsInFlight();

} // namespace moxil
