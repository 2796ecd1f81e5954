#pragma once

// What one row of the chats list shows of a chat, as pure rules: the key the row selects and opens the chat
// by (its numeric id, the one selection key of a chat everywhere), the shown name, the subtitle (draft or
// last message), the time label and the unread badge.

#include "domain/entities/chat.h"
#include "domain/entities/point.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace moxil {

class AppLocalizations;

// The chat's id as decimal text; "0" stands for a chat that cannot be opened.
QString chatRowKey(const Chat &chat);

// A direct chat shows its peer's name, else the peer's username, else its own name (each step only when the
// value before is missing; an empty text is shown as it is); every other chat its own name.
QString chatShownName(const Chat &chat);

struct ChatSubtitle {
    bool isDraft = false;
    QString text; // the draft on one line, the last message (a reply's body), or the "no messages" text
};
ChatSubtitle chatSubtitle(const Chat &chat, const AppLocalizations &l10n);

// "HH:mm" when `activity` falls on today's local date, else "dd.MM".
QString activityTimeLabel(const DateTime &activity, const QDateTime &now);
// "dd.MM" in local time.
QString dayMonthLabel(const DateTime &time);
QDateTime toLocalDateTime(const DateTime &time);

struct UnreadBadge {
    enum class Kind { None, Active, Muted };
    Kind kind = Kind::None;
    QString text; // the count, empty without unread messages
};
UnreadBadge unreadBadge(const Chat &chat);

// The favourites that are not among the user's own points (each point is listed once, as the user's own).
QList<Point> favoritesNotOwned(const QList<Point> &own, const QList<Point> &favorites);

} // namespace moxil
