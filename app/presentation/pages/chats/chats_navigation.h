#pragma once

// Where the chats list and its search send the user: into the right-hand panel while it is on screen (with
// the chat or point selected there), else through the router. A chat is always opened and selected by its
// numeric id.

#include <QString>

#include <cstdint>

class QWidget;

namespace moxil {

// Nothing happens for id 0.
void openChatById(QWidget *context, std::int64_t chatId, const QString &name);
void openPointById(QWidget *context, std::int64_t pointId);
// A point of the points tab: in the panel as its point; else over the chats tab, which Back then shows as the
// user left it (on the points tab, scrolled where it was).
void openListedPoint(QWidget *context, std::int64_t pointId);
// The point's page in the panel; without the panel, the main map centred on the point.
void openPointHit(QWidget *context, std::int64_t pointId, double latitude, double longitude);
// A found person's profile with the id the search gave: on top of the panel, else pushes "/users/<username>".
void openUserProfile(QWidget *context, const QString &username, std::int64_t userId);

} // namespace moxil
