#pragma once

// The program's diagnostic categories. Debug lines are off by default and warnings on, so a normal run
// prints only what went wrong; QT_LOGGING_RULES switches a category's debug lines on, e.g.
//   QT_LOGGING_RULES="moxil.socket.debug=true"   every real-time frame received
//   QT_LOGGING_RULES="moxil.*.debug=true"        everything
// Areas with a category of their own next to their code (moxil.auth, moxil.router, moxil.map.*) follow the
// same rule.

#include <QLoggingCategory>

namespace moxil {

Q_DECLARE_LOGGING_CATEGORY(socketLog) // "moxil.socket": the real-time link and its frames
Q_DECLARE_LOGGING_CATEGORY(syncLog) // "moxil.sync": synchronisation with the backend
Q_DECLARE_LOGGING_CATEGORY(dmLog) // "moxil.dm": direct messages and their encryption
Q_DECLARE_LOGGING_CATEGORY(cacheLog) // "moxil.cache": the local database
Q_DECLARE_LOGGING_CATEGORY(taskLog) // "moxil.tasks": background work that failed with nobody waiting
Q_DECLARE_LOGGING_CATEGORY(chatLog) // "moxil.chat": the open conversation
Q_DECLARE_LOGGING_CATEGORY(screenLog) // "moxil.screens": loads and actions of the other screens
Q_DECLARE_LOGGING_CATEGORY(platformLog) // "moxil.platform": position, fonts and other system services

} // namespace moxil
