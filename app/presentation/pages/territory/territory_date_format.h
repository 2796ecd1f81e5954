#pragma once

// The short date texts of the territory panel: a time still ahead as "5 min", "5 h" or "until 01.02.2026"; a
// past time as its time of day within the last day, else as its date. Always in the user's local time, also
// for dates the backend sent in UTC.

#include "core/utils/date_time.h"

#include <QDateTime>
#include <QString>

namespace moxil {

class AppLocalizations;

// `now` is the current time (local); `l10n` gives the unit texts.
QString formatTerritoryDate(const DateTime &date, const QDateTime &now, const AppLocalizations &l10n);

// Day, month and year, two digits each but the year, joined by ".": "05.03.2026".
QString territoryDateText(const QDateTime &localDate);

} // namespace moxil
