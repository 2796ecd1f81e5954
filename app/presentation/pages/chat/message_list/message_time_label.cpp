/*
 * Turns a message time into its bubble label by counting calendar days between its local date and
 * now's local date, then choosing the clock alone, yesterday, a weekday or the full date.
 */
#include "presentation/pages/chat/message_list/message_time_label.h"

#include "generated/l10n/app_localizations.h"

#include <QDateTime>

namespace moxil {

namespace {

QDateTime localDateTime(const DateTime &time)
{
    return QDateTime::fromMSecsSinceEpoch(time.toMillis(), Qt::LocalTime);
}

QString weekdayName(int dayOfWeek, const AppLocalizations &l10n)
{
    switch (dayOfWeek) {
    case 1:
        return l10n.dayMon();
    case 2:
        return l10n.dayTue();
    case 3:
        return l10n.dayWed();
    case 4:
        return l10n.dayThu();
    case 5:
        return l10n.dayFri();
    case 6:
        return l10n.daySat();
    // Qt numbers days from 1 (Monday) to 7 (Sunday); 7 lands here.
    default:
        return l10n.daySun();
    }
}

} // namespace

int calendarDaysBefore(const DateTime &time, const DateTime &now)
{
    // QDate::daysTo counts whole dates, so 23:59 yesterday to 00:01 today gives 1.
    return static_cast<int>(localDateTime(time).date().daysTo(localDateTime(now).date()));
}

QString formatMessageTime(const DateTime &time, const DateTime &now, const AppLocalizations &l10n)
{
    const QDateTime local = localDateTime(time);
    const QString clock = local.toString(QStringLiteral("HH:mm"));
    const int days = calendarDaysBefore(time, now);
    if (days == 0)
        return clock;
    if (days == 1)
        return l10n.yesterday() + QLatin1Char(' ') + clock;
    if (days > 6)
        return local.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + clock;
    // Day counts from 2 to 6 and negative counts (a time after today) end here; for example, 3
    // days back gives the weekday name and the clock.
    return weekdayName(local.date().dayOfWeek(), l10n) + QLatin1Char(' ') + clock;
}

} // namespace moxil
