#pragma once

// Where the map screens send the user: a chat or a point, in the right-hand panel on wide windows and as a
// route on narrow ones. One place, so the interim pages are easy to swap for the real screens.

#include "domain/entities/chat.h"
#include "domain/entities/point.h"

#include <QString>

class QWidget;

namespace moxil {

// Windows at least this wide show the right-hand panel.
inline constexpr int kWideWindowWidth = 800;
bool isWideWindow(const QWidget *widget);

// The key a chat is opened by: its username, else its address, else (both missing or empty) its id.
QString chatOpenKey(const Chat &chat);

// At a wide window the panel shows the chat under the page key "chat-<key>" with the key selected; else the
// router goes to "/chats/<key>" with the chat's name as the extra.
void openChatFromMap(QWidget *context, const Chat &chat);
// At a wide window the panel shows the point under "point-<id>" with its id selected; else "/point/<id>".
void openPointFromMap(QWidget *context, const Point &point);

} // namespace moxil
