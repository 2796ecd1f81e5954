#pragma once

// Where the chats list and its search send the user: on a wide window into the right-hand panel (with the
// chat or point selected there), on a narrow one through the router. A chat is always opened and selected
// by its numeric id.

#include <QString>

#include <cstdint>

class QWidget;

namespace moxil {

// Nothing happens for id 0.
void openChatById(QWidget *context, std::int64_t chatId, const QString &name);
void openPointById(QWidget *context, std::int64_t pointId);
// Narrow: the main map centred on the point; wide: the point's page in the panel.
void openPointHit(QWidget *context, std::int64_t pointId, double latitude, double longitude);
// Wide: the profile on top of the panel; narrow: pushes "/users/<username>".
void openUserProfile(QWidget *context, const QString &username);

} // namespace moxil
