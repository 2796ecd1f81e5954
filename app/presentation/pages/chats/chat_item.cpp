/*
 * Pure functions that turn a Chat into what a list row shows and keep no state, so the list's
 * model and delegate can call them on every data request or paint.
 */
#include "presentation/pages/chats/chat_item.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chat/reply_format.h"

#include <QSet>

namespace moxil {

QString chatRowKey(const Chat &chat)
{
    return QString::number(chat.id);
}

QString chatShownName(const Chat &chat)
{
    // Only a direct chat with a peer looks at the peer; each missing optional falls through to the
    // next step.
    if (chat.type != Chat::directType || !chat.peer)
        return chat.name;
    if (chat.peer->name)
        return *chat.peer->name;
    if (chat.peer->username)
        return *chat.peer->username;
    return chat.name;
}

ChatSubtitle chatSubtitle(const Chat &chat, const AppLocalizations &l10n)
{
    if (chat.hasDraft()) {
        QString text = *chat.draftText;
        // "\r\n" is replaced first so one Windows line break becomes a single space, not two.
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        return { true, text };
    }
    // A reply's preview shows what was written, as its bubble does, not the quote it starts with.
    if (chat.lastMessage)
        return { false, messageBody(*chat.lastMessage) };
    return { false, l10n.noMessages() };
}

QDateTime toLocalDateTime(const DateTime &time)
{
    return QDateTime::fromMSecsSinceEpoch(time.toMillis()).toLocalTime();
}

QString activityTimeLabel(const DateTime &activity, const QDateTime &now)
{
    const QDateTime local = toLocalDateTime(activity);
    // Both sides are compared as local dates, so a message from yesterday at 23:59 shows "dd.MM"
    // even when only minutes have passed.
    if (local.date() == now.toLocalTime().date())
        return local.toString(QStringLiteral("HH:mm"));
    return local.toString(QStringLiteral("dd.MM"));
}

QString dayMonthLabel(const DateTime &time)
{
    return toLocalDateTime(time).toString(QStringLiteral("dd.MM"));
}

UnreadBadge unreadBadge(const Chat &chat)
{
    // A count of zero or below gives Kind::None with an empty text.
    if (chat.unreadCount <= 0)
        return {};
    return { chat.notificationsEnabled ? UnreadBadge::Kind::Active : UnreadBadge::Kind::Muted,
        QString::number(chat.unreadCount) };
}

QList<Point> favoritesNotOwned(const QList<Point> &own, const QList<Point> &favorites)
{
    // Own ids go into a set so each favourite is checked once; a favourite that is also owned is
    // dropped, and the rest keep their order.
    QSet<std::int64_t> ownIds;
    for (const Point &point : own)
        ownIds.insert(point.id);
    QList<Point> result;
    for (const Point &point : favorites) {
        if (!ownIds.contains(point.id))
            result.append(point);
    }
    return result;
}

} // namespace moxil
