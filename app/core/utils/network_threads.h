#pragma once

// The network threads of Qt's network managers that exist in this process now: each QNetworkAccessManager that has
// sent a request runs one until it is destroyed. They must not outlive the application object, whose objects
// they deliver events to. Counted from the process's threads by name (Linux; elsewhere none are seen).

namespace moxil {

int liveNetworkThreads();

} // namespace moxil
