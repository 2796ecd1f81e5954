#pragma once

// The small rules of the point details page, its check-in, its events and the event form, as plain functions
// so that tests can check them as tables.

#include "core/utils/date_time.h"
#include "domain/entities/event.h"
#include "domain/entities/point.h"

#include <QColor>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace moxil::pointrules {

// A key of ASCII digits only is a point id ("007" too); anything else ("42abc", "-1", "") is a username.
bool isNumericKey(const QString &key);

// Great-circle distance in metres on a sphere of the WGS-84 equatorial radius.
inline constexpr double kEarthRadiusMeters = 6378137.0;
double haversineMeters(double lat1, double lng1, double lat2, double lng2);
// A check-in is accepted up to and including this distance.
inline constexpr double kCheckinRadiusMeters = 300.0;
bool isWithinCheckinRadius(double meters);

// "DD.MM.YYYY HH:MM" and "DD.MM HH:MM" in local time.
QString formatDateTime(const DateTime &at);
QString formatShortDateTime(const DateTime &at);

// Black or white, whichever reads better on the colour by WCAG contrast ratio (readableTextOn).
QColor contrastColor(const QColor &colour);
// The point's colour text read with the points' fallback.
QColor pointColor(const QString &text);

// A website opens only as http(s); a bare host ("example.com/x") gets "https://". Other schemes
// (javascript:, file:, mailto:) and unreadable text give none.
std::optional<QUrl> websiteUrl(const QString &stored);
// A phone number as tel: when it holds digits and only the characters of a dialable number.
std::optional<QUrl> phoneUrl(const QString &stored);

// The maps service's directions link to the point.
QUrl directionsUrl(const Point &point);
// The point's public link (the site address, "/", the username); empty without a username.
QString pointLink(const Point &point);

// "renewal_cost", or "monthly_cost" without it.
std::int64_t renewalCost(const Point &point);
// 30 days after "expires_at" when that is later than `now`, else 30 days after `now`.
DateTime renewedUntil(const Point &point, const DateTime &now);
// The strip for an expired point shows only with a known number of days left.
bool showsExpiryWarning(const Point &point);

// ---- Events ----

enum class EventStatus { Active, Upcoming, Other };
EventStatus eventStatus(const Event &event);
QColor eventStatusColor(EventStatus status);

// What a card offers below its figures.
enum class Participation { None, AlreadyParticipated, Full, ShowQr, JoinChat };
Participation participationOf(const Event &event, bool viewerIsOwner);
// The owner deletes every event that is not completed.
bool ownerMayDelete(const Event &event);

// ---- The event form ----

// An integer read from the whole text (digits with an optional sign); none otherwise.
std::optional<std::int64_t> readInteger(const QString &text);
// Error key names, empty when valid: the page maps them to texts.
enum class FieldError { None, TitleRequired, RewardInvalid, MaxRequired, MaxLimit };
FieldError validateTitle(const QString &title);
FieldError validateReward(const QString &reward);
FieldError validateMaxParticipants(const QString &max);
// reward x participants, 0 when either text is not an integer.
std::int64_t totalBank(const QString &reward, const QString &max);
bool showsBankPreview(const QString &reward, const QString &max);

enum class DateProblem { None, Missing, EndBeforeStart, EndInPast };
DateProblem checkEventDates(
    const std::optional<DateTime> &start, const std::optional<DateTime> &end, const DateTime &now);
// The end after a new start: kept unless it lies before the start, then one hour after the start.
std::optional<DateTime> endAfterNewStart(const DateTime &start, const std::optional<DateTime> &end);
// The pickers' first values.
DateTime initialStart(const std::optional<DateTime> &start, const DateTime &now);
DateTime initialEnd(const std::optional<DateTime> &start, const std::optional<DateTime> &end, const DateTime &now);

// ---- Failures ----

// The text shown for a failure: the backend's "error" when it sent one, else the message, without a
// leading "Exception: ".
QString failureText(const std::exception &error);

} // namespace moxil::pointrules
