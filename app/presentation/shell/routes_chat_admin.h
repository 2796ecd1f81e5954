#pragma once

// The route builders of chat creation and chat administration (used by route_table.cpp).

#include "presentation/navigation/route_match.h"

class QWidget;

namespace moxil {

// "/chats/create", "/chats/:chatId/info/bans", "/chats/:chatId/info/roles", "/chats/:chatId/moderation".
QWidget *chatCreateRoutePage(const RouteMatch &match, QWidget *parent);
QWidget *chatBansRoutePage(const RouteMatch &match, QWidget *parent);
QWidget *chatRolesRoutePage(const RouteMatch &match, QWidget *parent);
QWidget *chatModerationRoutePage(const RouteMatch &match, QWidget *parent);

} // namespace moxil
