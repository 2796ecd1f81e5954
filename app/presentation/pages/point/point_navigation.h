#pragma once

// Where the point details page sends the user: the point's chat, the map filtered by a tag, and away after
// the point was deleted. Pages pushed above the point pages go through pushed_page.h.

#include <QString>

class QWidget;

namespace moxil {

struct Point;

// The point's chat: on a wide window and with a chat username in the right-hand panel, else the route
// "/chats/<username or id>".
void openPointChat(QWidget *context, const Point &point);
// The main map with the tag as its first filter.
void openMapWithTag(QWidget *context, const QString &tag);
// Leaves the details page after its point was deleted.
void leavePointDetails(QWidget *page);

} // namespace moxil
