/*
 * Turns a notification's type and optional fields into what its tile shows and where a tap leads:
 * an icon name and colour, a localized title and body, a short date, a navigation target, and a
 * preview cut to two lines. Each switch names the unknown type and breaks out to its fallback: a
 * grey icon, the default title, an empty body or an empty target. Missing names fall back to
 * localized placeholders or empty text, and missing numbers fall back to zero.
 */
#include "presentation/pages/notifications/notification_rules.h"

#include "core/utils/bidi_text.h"
#include "generated/l10n/app_localizations.h"

#include <QFontMetrics>
#include <QTextLayout>

namespace moxil {

namespace {

// Colours shared among the types in notificationLook, e.g. every ban and the attack warning use
// this red.
const QColor kRed(0xF4, 0x43, 0x36);
const QColor kGreen(0x4C, 0xAF, 0x50);
const QColor kOrange(0xFF, 0x98, 0x00);
const QColor kTeal(0x00, 0x96, 0x88);
const QColor kBlue(0x21, 0x96, 0xF3);
const QColor kAmber(0xFF, 0xC1, 0x07);
const QColor kDeepOrange(0xFF, 0x57, 0x22);
const QColor kGrey(0x9E, 0x9E, 0x9E);

QString localBanEnd(const AppNotification &n)
{
    // Empty when the notification carries no ban end.
    if (!n.banUntil)
        return QString();
    // Milliseconds since the epoch, shown in the device's local time to the minute.
    return QDateTime::fromMSecsSinceEpoch(n.banUntil->toMillis())
        .toLocalTime()
        .toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

} // namespace

// Related types share one look, e.g. all three expiry warnings use the orange timer.
NotificationLook notificationLook(NotificationType type)
{
    using T = NotificationType;
    switch (type) {
    case T::squareAttack:
        return { QStringLiteral("warning"), kRed };
    case T::squareCaptured:
        return { QStringLiteral("flag"), kGreen };
    case T::squareLost:
        return { QStringLiteral("outlined_flag"), kOrange };
    case T::squareDefended:
        return { QStringLiteral("shield"), kTeal };
    case T::checkinAtPoint:
    case T::dailyCheckinCount:
        return { QStringLiteral("location_on"), kBlue };
    case T::pointExpiringWeek:
    case T::pointExpiringDay:
    case T::pointExpiringToday:
        return { QStringLiteral("timer"), kOrange };
    case T::tolvenInviteReward:
    case T::commissionEarned:
        return { QStringLiteral("monetization_on"), kAmber };
    case T::replyInChat:
        return { QStringLiteral("reply"), kBlue };
    case T::reputationIncreased:
    case T::reputationCanPoints:
        return { QStringLiteral("trending_up"), kGreen };
    case T::reputationCannotSend:
        return { QStringLiteral("trending_down"), kRed };
    case T::tempBanned:
    case T::permBanned:
        return { QStringLiteral("block"), kRed };
    case T::messageReported:
        return { QStringLiteral("report"), kDeepOrange };
    case T::reportConfirmed:
        return { QStringLiteral("verified_user"), kGreen };
    case T::chatAbsorbed:
        return { QStringLiteral("outlined_flag"), kRed };
    case T::unknown:
        break;
    }
    return { QStringLiteral("notifications_none"), kGrey };
}

QString notificationTitle(const AppNotification &n, const AppLocalizations &t)
{
    using T = NotificationType;
    switch (n.type) {
    case T::squareAttack:
        return t.notifSquareAttack();
    case T::squareCaptured:
        return t.notifSquareCaptured();
    case T::squareLost:
        return t.notifSquareLost();
    case T::squareDefended:
        return t.notifSquareDefended();
    case T::checkinAtPoint:
        return t.notifCheckinAtPoint();
    case T::dailyCheckinCount:
        return t.notifDailyCheckinCount();
    case T::pointExpiringWeek:
        return t.notifPointExpiringWeek();
    case T::pointExpiringDay:
        return t.notifPointExpiringDay();
    case T::pointExpiringToday:
        return t.notifPointExpiringToday();
    case T::tolvenInviteReward:
        return t.notifTolvenInviteReward();
    case T::commissionEarned:
        return t.notifCommissionEarned();
    case T::replyInChat:
        return t.notifReplyInChat();
    case T::reputationIncreased:
        return t.notifReputationIncreased();
    case T::reputationCanPoints:
        return t.notifReputationCanPoints();
    case T::reputationCannotSend:
        return t.notifReputationCannotSend();
    case T::tempBanned:
        return t.notifTempBanned();
    case T::permBanned:
        return t.notifPermBanned();
    case T::messageReported:
        return t.notifMessageReported();
    case T::reportConfirmed:
        return t.notifReportConfirmed();
    case T::chatAbsorbed:
        return t.notifChatAbsorbed();
    case T::unknown:
        break;
    }
    return t.notifDefault();
}

QString notificationBody(const AppNotification &n, const AppLocalizations &t)
{
    // Chat and actor fall back to localized unknown names, point and new chat names to empty text,
    // and amounts, counts and scores to zero, so every body can be formatted.
    const QString chat = n.chatName.value_or(t.unknownChat());
    const QString actor = n.actorName.value_or(t.unknownActor());
    const QString point = n.pointName.value_or(QString());
    const QString newChat = n.newChatName.value_or(QString());
    const qint64 amount = n.amount.value_or(0);
    const qint64 count = n.count.value_or(0);
    const qint64 score = n.reputationScore.value_or(0);
    using T = NotificationType;
    switch (n.type) {
    case T::squareAttack:
        return t.notifBodySquareAttack(actor, chat);
    case T::squareCaptured:
        return t.notifBodySquareCaptured(chat);
    case T::squareLost:
        return t.notifBodySquareLost(chat);
    case T::squareDefended:
        return t.notifBodySquareDefended(actor, chat);
    case T::checkinAtPoint:
        return t.notifBodyCheckinAtPoint(actor, point);
    case T::dailyCheckinCount:
        return t.notifBodyDailyCheckinCount(point, count);
    case T::pointExpiringWeek:
        return t.notifBodyPointExpiringWeek(point);
    case T::pointExpiringDay:
        return t.notifBodyPointExpiringDay(point);
    case T::pointExpiringToday:
        return t.notifBodyPointExpiringToday(point);
    case T::tolvenInviteReward:
        return t.notifBodyTolvenInviteReward(amount, chat);
    case T::commissionEarned:
        return t.notifBodyCommissionEarned(amount, point);
    case T::replyInChat:
        return t.notifBodyReplyInChat(actor, chat);
    case T::reputationIncreased:
        return t.notifBodyReputationIncreased(score, chat);
    case T::reputationCanPoints:
        return t.notifBodyReputationCanPoints(chat);
    case T::reputationCannotSend:
        return t.notifBodyReputationCannotSend(chat);
    case T::tempBanned:
        // A temporary ban without an end passes empty text for the end.
        return t.notifBodyTempBanned(chat, localBanEnd(n));
    case T::permBanned:
        return t.notifBodyPermBanned(chat);
    case T::messageReported:
        return t.notifBodyMessageReported(chat);
    case T::reportConfirmed:
        return t.notifBodyReportConfirmed(chat);
    case T::chatAbsorbed:
        return t.notifBodyChatAbsorbed(chat, newChat);
    case T::unknown:
        break;
    }
    return QString();
}

QString notificationDate(const QDateTime &created, const QDateTime &now)
{
    const QDateTime local = created.toLocalTime();
    const QDateTime current = now.toLocalTime();
    // Whole hours and days are truncated, e.g. 47 hours 59 minutes counts as 1 day.
    const qint64 seconds = local.secsTo(current);
    const qint64 hours = seconds / 3600;
    const qint64 days = seconds / 86400;
    // The time alone shows only when less than 24 hours have passed and the day-of-month numbers
    // match. E.g. created at 23:00 with now at 01:00 the next day is 2 hours, but the days differ,
    // so the date is shown too.
    if (hours < 24 && local.date().day() == current.date().day())
        return local.toString(QStringLiteral("HH:mm"));
    // From 7 whole days back, the year replaces the time; 1 to 6 days show the day, the month and
    // the time.
    if (days > 6)
        return local.toString(QStringLiteral("dd.MM.yyyy"));
    return local.toString(QStringLiteral("dd.MM HH:mm"));
}

NotificationTarget notificationTarget(const AppNotification &n)
{
    using T = NotificationType;
    using K = NotificationTarget::Kind;
    // Chat targets carry the chat id as text. Without an id, the result is an empty target.
    auto withChat = [&](K kind) -> NotificationTarget {
        if (!n.chatId)
            return {};
        return { kind, QString::number(*n.chatId), std::nullopt };
    };
    auto withPoint = [&]() -> NotificationTarget {
        if (!n.pointId)
            return {};
        return { K::PointDetails, QString::number(*n.pointId), std::nullopt };
    };
    switch (n.type) {
    case T::squareAttack:
    case T::squareCaptured:
    case T::squareLost:
    case T::squareDefended:
        return withChat(K::ChatMap);
    case T::checkinAtPoint:
    case T::dailyCheckinCount:
    case T::pointExpiringWeek:
    case T::pointExpiringDay:
    case T::pointExpiringToday:
    case T::commissionEarned:
        return withPoint();
    case T::tolvenInviteReward:
        // The wallet target needs no id.
        return { K::Wallet, QString(), std::nullopt };
    case T::replyInChat:
    case T::messageReported: {
        NotificationTarget target = withChat(K::ChatAtMessage);
        // The message id is added only to a real chat target, so a missing chat id leaves no
        // message id either.
        if (target.kind != K::None)
            target.messageId = n.messageId;
        return target;
    }
    case T::reputationIncreased:
    case T::reputationCanPoints:
    case T::reputationCannotSend:
    case T::tempBanned:
    case T::permBanned:
    case T::reportConfirmed:
        return withChat(K::ChatInfo);
    case T::chatAbsorbed:
        // An absorbed chat leads to newChatId, not chatId.
        if (!n.newChatId)
            return {};
        return { K::AbsorbedChat, QString::number(*n.newChatId), std::nullopt };
    case T::unknown:
        break;
    }
    return {};
}

bool showsReportCount(const AppNotification &n)
{
    // A count shows only for reported messages counted more than once; a missing count is taken as
    // 0.
    return n.type == NotificationType::messageReported && n.count.value_or(0) > 1;
}

QStringList notificationPreviewLines(const QString &preview, const QFont &font, int width)
{
    QString text = preview;
    // Newlines become spaces, so the layout sees one paragraph and line breaks come only from the
    // width.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The second line takes all the remaining text, elided at the right to the width, so
        // anything past two lines ends in an ellipsis; the first line is kept as laid out.
        if (lines.size() == 1)
            lines << metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
        else
            lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    // Each line is passed through ownDirection after elision.
    for (QString &line : lines)
        line = ownDirection(line);
    return lines;
}

} // namespace moxil
