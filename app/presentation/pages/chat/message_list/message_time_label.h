#pragma once

// The time label of a bubble: the clock ("HH:MM") alone today, after "yesterday" for yesterday, after the
// short weekday name within the last week (and for a time after today), after the date ("YYYY-MM-DD")
// when older. Days are calendar days in local time, so a daylight-saving change never shifts them.

#include "core/utils/date_time.h"

#include <QString>

namespace moxil {

class AppLocalizations;

// Calendar days from the time's local date to now's local date (positive for the past).
int calendarDaysBefore(const DateTime &time, const DateTime &now);

QString formatMessageTime(const DateTime &time, const DateTime &now, const AppLocalizations &l10n);

} // namespace moxil
