/*
 * Turns a territory timestamp into a short local-time text: relative while the time still lies
 * ahead, absolute once it has passed.
 */
#include "presentation/pages/territory/territory_date_format.h"

#include "generated/l10n/app_localizations.h"

namespace moxil {

namespace {
constexpr qint64 secondMs = 1000;
constexpr qint64 minuteMs = 60 * secondMs;
constexpr qint64 hourMs = 60 * minuteMs;
constexpr qint64 dayMs = 24 * hourMs;
} // namespace

QString territoryDateText(const QDateTime &localDate)
{
    return localDate.toString(QStringLiteral("dd.MM.yyyy"));
}

QString formatTerritoryDate(const DateTime &date, const QDateTime &now, const AppLocalizations &l10n)
{
    // The instant is kept as is; only its wall-clock fields are taken in local time.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(date.toMillis(), Qt::LocalTime);
    const qint64 ahead = local.toMSecsSinceEpoch() - now.toMSecsSinceEpoch();
    // Less than one second ahead counts as past. At 90 minutes ahead the time is under a day but
    // not under an hour, so it gives hoursShort(1), rounded down; 30 minutes ahead gives
    // minutesShort(30).
    if (ahead >= secondMs) {
        if (ahead >= dayMs)
            return l10n.daysUntilDate(territoryDateText(local));
        if (ahead < hourMs)
            return l10n.minutesShort(ahead / minuteMs);
        return l10n.hoursShort(ahead / hourMs);
    }
    // A time a day or more in the past shows its date; anything nearer shows its time of day.
    if (-ahead >= dayMs)
        return territoryDateText(local);
    return local.toString(QStringLiteral("HH:mm"));
}

} // namespace moxil
