#pragma once

// Where the map screens send the user: a chat or a point, through openPage with a go (the panel's page
// replaced, or the router's stack).

#include "domain/entities/chat.h"
#include "domain/entities/point.h"

#include <QString>

class QWidget;

namespace moxil {

// The key a chat is opened by: its username, else its address, else (both missing or empty) its id.
QString chatOpenKey(const Chat &chat);

// The panel shows the chat under the page key "chat-<key>" with its id selected; else the router goes to
// "/chats/<key>" with the chat's name as the extra.
void openChatFromMap(QWidget *context, const Chat &chat);
// The panel shows the point under "point-<id>" with its id selected (on top of the opener when the opener is a
// page of the panel, else as its only page); else the router goes to "/point/<id>".
void openPointFromMap(QWidget *context, const Point &point);

} // namespace moxil
