#pragma once

// The route builders of the chats list, the invite page and the start of a direct chat, used by the route
// table.

#include "presentation/navigation/route_match.h"

class QWidget;

namespace moxil {

class ChatsListBloc;

// Provides a new ChatsListBloc from the registry on `host` and adds LoadChatsEvent; the holder is closed and
// released with the host. Returns it, or nullptr when the registry has none.
ChatsListBloc *provideChatsListBloc(QWidget *host);

QWidget *buildChatsListPage(const RouteMatch &match, QWidget *parent);
// "/chats/:chatId/invite": the id from the path, the name from a text extra, else "Chat".
QWidget *buildInvitePage(const RouteMatch &match, QWidget *parent);
QWidget *buildStartDirectChatPage(const RouteMatch &match, QWidget *parent);

} // namespace moxil
