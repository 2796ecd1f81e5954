/*
 * Builds the chat information page and its edit, lifetime and leaderboard children, all keyed by
 * the chatId path parameter that chatKey reads. The edit page prefers a chat passed in the inputs
 * and falls back to the key; the lifetime page needs a numeric key and shows NotFoundPage
 * otherwise.
 */
#include "presentation/shell/routes_chat_info.h"

#include "presentation/navigation/not_found_page.h"
#include "presentation/navigation/route_inputs.h"
#include "presentation/pages/chat_info/chat_info_screen.h"
#include "presentation/pages/chat_info/chat_leaderboard_page.h"
#include "presentation/pages/chat_info/chat_ttl_settings_page.h"
#include "presentation/pages/chat_info/edit_chat_page.h"

namespace moxil {

namespace {

QString chatKey(const RouteMatch &match)
{
    return match.pathParameter(QStringLiteral("chatId"));
}

} // namespace

QWidget *chatInfoRoutePage(const RouteMatch &match, QWidget *parent)
{
    return new ChatInfoScreen(chatKey(match), parent);
}

QWidget *editChatRoutePage(const RouteMatch &match, QWidget *parent)
{
    const EditChatInputs in = EditChatInputs::from(match);
    // Given a chat in the inputs, the page is built from that chat; else from the key alone.
    if (in.chat)
        return new EditChatPage(*in.chat, parent);
    return new EditChatPage(chatKey(match), parent);
}

QWidget *chatTtlRoutePage(const RouteMatch &match, QWidget *parent)
{
    bool isNumber = false;
    const qint64 chatId = chatKey(match).toLongLong(&isNumber);
    // A key such as "abc" fails toLongLong, so the location is shown as not found instead of
    // building the settings page with id 0.
    if (!isNumber)
        return new NotFoundPage(match.location, parent);
    std::optional<std::int64_t> days;
    // Only an extra holding a qint64 fills days; any other extra, or none, leaves it empty.
    if (match.extra.typeId() == QMetaType::LongLong)
        days = match.extra.value<qint64>();
    return new ChatTtlSettingsPage(chatId, days, parent);
}

QWidget *chatLeaderboardRoutePage(const RouteMatch &match, QWidget *parent)
{
    return new ChatLeaderboardPage(chatKey(match), parent);
}

} // namespace moxil
