#pragma once

// The rules of the chat information pages, kept apart from the widgets so they can be checked as tables:
// what the current user's standing shows, the lifetime choices, colour fallbacks, the leaderboard's reading
// of its entries and the texts failures are shown with.

#include "domain/entities/chat.h"
#include "domain/entities/chat_actions.h"
#include "presentation/widgets/keep_translated.h"

#include <QColor>
#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <exception>

namespace moxil {

// Which controls of the chat info screen the user's standing shows. The backend enforces every right; these
// only hide what would be refused.
struct ChatInfoGates {
    bool edit = false; // owner
    bool notifications = false; // anyone but a guest
    bool leave = false; // neither owner nor guest
    bool administration = false; // any of the three management rights
    bool territory = false;
    bool roles = false;
    bool bans = false;
    bool clearHistory = false; // owner, inside the administration block
    bool messageLifetime = false; // direct chat, owner or admin

    bool operator==(const ChatInfoGates &) const = default;
};

ChatInfoGates chatInfoGates(const Chat &chat, const ChatActions &actions);

// The public link of a chat with a username: the web site's address, "/" and the username.
QString chatLink(const QString &username);

// One message lifetime choice; `subtitle` may be null.
struct TtlOption {
    std::int64_t days = 0; // 0: no limit
    CatalogueText label = nullptr;
    CatalogueText subtitle = nullptr;
};
// 1, 7, 30, 90 and 0 days, in display order.
const QList<TtlOption> &ttlOptions();
// Index of the choice for `days`, -1 when none matches.
int ttlOptionIndex(std::int64_t days);

// The edit page's colour palette: 22 opaque colours in display order.
const QList<QColor> &chatColorPalette();
// The edit page's starting colour: the chat's colour, or the first palette colour when it cannot be read.
QColor editStartColor(const QString &colorText);
// The edit page's starting emoji: the chat's icon when it is an emoji, else empty (none chosen).
QString editStartEmoji(const QString &icon);

// The text a failure is shown with: a refusal's "error" text from the backend when there is one, else the
// failure's own message; a leading "Exception: " is dropped.
QString displayedFailureText(const std::exception &error);
// The username dialog's text for a refusal: the matching catalogue text, else the failure text itself.
QString usernameErrorText(const QString &failure);

// A leaderboard entry (one JSON object of the backend's list).
namespace leaderboard {
// "🥇", "🥈", "🥉" for 1 to 3, else the position in decimal.
QString positionLabel(int position);
bool isMedal(int position);
// "score" with the fraction cut off; 0 when missing or not a number.
std::int64_t score(const nlohmann::json &entry);
// "name", else "username", else "—".
QString title(const nlohmann::json &entry);
// "username" when present and not empty.
QString username(const nlohmann::json &entry);
// "avatar_color" read as a colour, blue-grey (shade 300) when missing or unreadable.
QColor avatarColor(const nlohmann::json &entry);
// "avatar_emoji", empty when missing.
QString avatarEmoji(const nlohmann::json &entry);
} // namespace leaderboard

} // namespace moxil
