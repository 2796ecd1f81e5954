#pragma once

// The pages of chat creation and chat administration: their route builders (used by route_table.cpp) and
// how other screens open them, in the right-hand panel on wide windows and on the route stack otherwise.

#include "presentation/navigation/route_match.h"

#include <QString>

class QWidget;

namespace moxil {

// "/chats/create", "/chats/:chatId/info/bans", "/chats/:chatId/info/roles", "/chats/:chatId/moderation".
QWidget *chatCreateRoutePage(const RouteMatch &match, QWidget *parent);
QWidget *chatBansRoutePage(const RouteMatch &match, QWidget *parent);
QWidget *chatRolesRoutePage(const RouteMatch &match, QWidget *parent);
QWidget *chatModerationRoutePage(const RouteMatch &match, QWidget *parent);

// Opened from the chat info screen: pushed on top of the panel's pages on a wide window, else the route is
// pushed. `chatId` is the chat key.
void openChatBans(QWidget *context, const QString &chatId);
void openChatRoles(QWidget *context, const QString &chatId);
// The create sheet's chat entry: the panel's only page on a wide window, else the route "chat-create".
void openChatCreate(QWidget *context, bool wide);

} // namespace moxil
