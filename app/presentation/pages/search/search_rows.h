#pragma once

// The texts and looks of the search's rows, as pure rules shared by the delegate and its tests.

#include "presentation/pages/search/search_results_model.h"

#include <QColor>
#include <QDateTime>
#include <QString>

namespace moxil {

QString searchRowTitle(const SearchRow &row);
// Empty when the row has no second line (a user with reputation below 1).
QString searchRowSubtitle(const SearchRow &row);

// A message hit's chat as the row shows it: the cached chat's values, or "Chat" in #007AFF with the chat
// glyph when the chat is not cached.
QString messageHitChatName(const MessageSearchHit &hit);
QString messageHitChatColor(const MessageSearchHit &hit);
QString messageHitChatIcon(const MessageSearchHit &hit);
bool messageHitIsDirect(const MessageSearchHit &hit);
// The sending time in local time; `now` when the stored value was not an integer.
QDateTime messageHitSentAt(const MessageSearchHit &hit, const QDateTime &now);

} // namespace moxil
