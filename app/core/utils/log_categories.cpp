/*
 * Defines the eight logging categories declared in the header, each named under "moxil." and
 * enabled from QtInfoMsg upward by default.
 */
#include "core/utils/log_categories.h"

namespace moxil {

Q_LOGGING_CATEGORY(socketLog, "moxil.socket", QtInfoMsg)
Q_LOGGING_CATEGORY(syncLog, "moxil.sync", QtInfoMsg)
Q_LOGGING_CATEGORY(dmLog, "moxil.dm", QtInfoMsg)
Q_LOGGING_CATEGORY(cacheLog, "moxil.cache", QtInfoMsg)
Q_LOGGING_CATEGORY(taskLog, "moxil.tasks", QtInfoMsg)
Q_LOGGING_CATEGORY(chatLog, "moxil.chat", QtInfoMsg)
Q_LOGGING_CATEGORY(screenLog, "moxil.screens", QtInfoMsg)
Q_LOGGING_CATEGORY(platformLog, "moxil.platform", QtInfoMsg)

} // namespace moxil
