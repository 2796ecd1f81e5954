#pragma once

// The application logic's entry, called by the desktop host once its window exists and the platform services
// are registered. It runs the start sequence (preferences store check, cache, registry, language, start link) and places the root
// component in `window`. The command-line arguments are not read here: the start link reaches the logic
// through the deep-link service (app/platform/deep_links.h).

#include <QCoroTask>

class QWidget;

namespace moxil {

// Completes with true once the root component fills `window`; with false when the start failed, after an
// error dialog has told the user why (the host then exits with a non-zero code).
QCoro::Task<bool> appMain(QWidget &window);

// Ends the application logic while the QApplication still exists: runs pending deletions and drops the
// registry's services, whose network managers and sockets must not outlive the application object (their
// threads would then deliver events to objects already gone). Call after the event loop has ended.
void appShutdown();

} // namespace moxil
