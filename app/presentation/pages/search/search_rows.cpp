/*
 * Pure functions that turn a search row into the texts and looks the delegate draws. Message hits
 * whose chat is not cached fall back to fixed name, colour and icon values. Texts come from the
 * current localisation or, when none is set, from a default-constructed one.
 */
#include "presentation/pages/search/search_rows.h"

#include "domain/entities/chat.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chat/reply_format.h"

namespace moxil {

namespace {

AppLocalizations strings()
{
    // `maybeOf` can be empty; the default keeps these functions usable where no catalogue has been
    // installed.
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

} // namespace

QString searchRowTitle(const SearchRow &row)
{
    const AppLocalizations l10n = strings();
    // Header titles reuse the navigation's section names; the Users group uses the profile label.
    if (const auto *header = std::get_if<SearchHeaderRow>(&row)) {
        switch (header->group) {
        case SearchHeaderRow::Group::Chats:
            return l10n.navChats();
        case SearchHeaderRow::Group::Users:
            return l10n.navProfile();
        case SearchHeaderRow::Group::Points:
            return l10n.navPoints();
        case SearchHeaderRow::Group::Messages:
            return l10n.messagesSection();
        }
    }
    if (const auto *chat = std::get_if<ChatHit>(&row))
        return chat->name;
    if (const auto *user = std::get_if<UserHit>(&row))
        return QStringLiteral("@") + user->username;
    if (const auto *point = std::get_if<PointHit>(&row))
        return point->name;
    if (const auto *message = std::get_if<MessageSearchHit>(&row))
        return messageHitChatName(*message);
    return {};
}

QString searchRowSubtitle(const SearchRow &row)
{
    if (const auto *chat = std::get_if<ChatHit>(&row)) // a chat without a username has no second line
        return chat->username.isEmpty() ? QString() : QStringLiteral("@") + chat->username;
    if (const auto *user = std::get_if<UserHit>(&row))
        return user->reputationScore >= 1 ? strings().searchReputation(user->reputationScore) : QString();
    if (const auto *point = std::get_if<PointHit>(&row))
        return point->description;
    if (const auto *message = std::get_if<MessageSearchHit>(&row))
        return messageBody(message->content); // a reply's hit shows what was written, not its quote
    return {};
}

QString messageHitChatName(const MessageSearchHit &hit)
{
    return hit.chatName ? *hit.chatName : strings().chatFallbackName();
}

QString messageHitChatColor(const MessageSearchHit &hit)
{
    // The fixed colour is used only when the hit's chat was not cached with a colour.
    return hit.chatColor ? *hit.chatColor : QStringLiteral("#007AFF");
}

QString messageHitChatIcon(const MessageSearchHit &hit)
{
    return hit.chatIcon ? *hit.chatIcon : QStringLiteral("chat");
}

bool messageHitIsDirect(const MessageSearchHit &hit)
{
    // A hit without a stored chat type is compared as 0.
    return hit.chatType.value_or(0) == Chat::directType;
}

QDateTime messageHitSentAt(const MessageSearchHit &hit, const QDateTime &now)
{
    // Without a stored time, the hit is dated `now`, so it shows the current day and month.
    if (!hit.sentAtMs)
        return now;
    // The stored epoch milliseconds are converted to local time, so the day and month match the
    // user's calendar.
    return QDateTime::fromMSecsSinceEpoch(*hit.sentAtMs).toLocalTime();
}

} // namespace moxil
