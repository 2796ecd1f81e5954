#pragma once

// Route builders of the chat information pages: "/chats/:chatId/info" and its children "edit", "lifetime"
// and "leaderboard".

#include "presentation/navigation/route_match.h"

class QWidget;

namespace moxil {

QWidget *chatInfoRoutePage(const RouteMatch &match, QWidget *parent);
// The chat to edit travels as the extra; without it the page loads the chat by the path's key.
QWidget *editChatRoutePage(const RouteMatch &match, QWidget *parent);
// The extra may carry the current lifetime in days (qint64); the chat key must be a numeric id.
QWidget *chatTtlRoutePage(const RouteMatch &match, QWidget *parent);
QWidget *chatLeaderboardRoutePage(const RouteMatch &match, QWidget *parent);

} // namespace moxil
