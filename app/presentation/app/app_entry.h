#pragma once

// The application logic's entry, called by the desktop host once its window exists and the platform services
// are registered. It runs the start sequence (preferences store check, cache, registry, language, start link) and places the root
// component in `window`. The command-line arguments are not read here: the start link reaches the logic
// through the deep-link service (app/platform/deep_links.h).

#include <QCoroTask>
#include <QStringList>

class QWidget;

namespace moxil {

// Completes with true once the root component fills `window`; with false when the start failed, after an
// error dialog has told the user why (the host then exits with a non-zero code).
QCoro::Task<bool> appMain(QWidget &window);

// Ends the application logic while the QApplication still exists: fails the requests still waiting for an
// answer, runs pending deletions, drops the registry's services and waits (a few seconds at most) until the
// operations that outlived them have ended and no REST client or network thread is left. Network managers and
// sockets must not outlive the application object: their threads would then deliver events to objects already
// gone. Call after the event loop has ended and the window holding the root component is gone. Returns what is
// still there after the wait (requests, each REST client by its holder, network threads), also logged as a
// warning; empty when everything ended.
QStringList appShutdown();

} // namespace moxil
