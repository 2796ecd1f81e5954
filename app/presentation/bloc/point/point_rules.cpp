/*
 * Pure helpers for the point details page and the event form: coordinate distance and the check-in
 * radius, local date formatting, colours, turning stored website and phone text into openable
 * links, renewal dates, event status and what a card offers, and checks on the form's integer and
 * date fields. Every function reads only its arguments, the clock value passed in and the two
 * address settings, so a table of inputs and outputs checks it. The private helpers at the top
 * convert between DateTime microseconds, local QDateTime and radians for the public rules below.
 */
#include "presentation/bloc/point/point_rules.h"

#include "core/constants/api_config.h"
#include "core/utils/color_utils.h"
#include "core/utils/errors.h"
#include "data/datasources/remote/api_data_source.h"

#include <QDateTime>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace moxil::pointrules {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
// 2,592,000 s is 30 × 86,400 s; multiplying in int64 keeps the microsecond total exact.
constexpr std::int64_t kThirtyDaysMicros = 2'592'000LL * kMicrosPerSecond;
constexpr std::int64_t kHourMicros = 3600LL * kMicrosPerSecond;

QDateTime localTime(const DateTime &at)
{
    return QDateTime::fromMSecsSinceEpoch(at.toMillis()).toLocalTime();
}

DateTime plusMicros(const DateTime &at, std::int64_t micros)
{
    return DateTime::fromMicros(at.micros() + micros, at.isUtc());
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// The site and directions addresses are settings with production defaults and environment overrides.
QString siteAddress()
{
    const QByteArray configured = qgetenv("MOXIL_SITE_URL");
    if (!configured.isEmpty())
        return QString::fromUtf8(configured).chopped(configured.endsWith('/') ? 1 : 0);
    // Without the setting, the site is the API base address reduced to scheme, host and port:
    // path, query, fragment and a trailing slash are removed.
    QUrl api(ApiConfig::baseUrl());
    api.setPath(QString());
    return api.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
}

QString directionsAddress()
{
    const QByteArray configured = qgetenv("MOXIL_DIRECTIONS_URL");
    return configured.isEmpty() ? QStringLiteral("https://www.google.com") : QString::fromUtf8(configured);
}

} // namespace

bool isNumericKey(const QString &key)
{
    if (key.isEmpty())
        return false;
    for (const QChar c : key) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

double haversineMeters(double lat1, double lng1, double lat2, double lng2)
{
    const double dLat = radians(lat2 - lat1);
    const double dLng = radians(lng2 - lng1);
    // Rounding can push `a` a hair outside 0..1 for nearly antipodal or identical points, and asin
    // of a value above 1 is NaN, hence the clamp.
    const double a = std::pow(std::sin(dLat / 2), 2)
        + std::pow(std::sin(dLng / 2), 2) * std::cos(radians(lat1)) * std::cos(radians(lat2));
    return 2 * kEarthRadiusMeters * std::asin(std::sqrt(std::clamp(a, 0.0, 1.0)));
}

// A NaN or infinite distance, as from missing coordinates, never counts as within the radius.
bool isWithinCheckinRadius(double meters)
{
    // A micrometre of slack: a position exactly 300 m away comes back from the trigonometry a hair above it.
    return std::isfinite(meters) && meters <= kCheckinRadiusMeters + 1e-6;
}

QString formatDateTime(const DateTime &at)
{
    return localTime(at).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString formatShortDateTime(const DateTime &at)
{
    return localTime(at).toString(QStringLiteral("dd.MM HH:mm"));
}

QColor contrastColor(const QColor &colour)
{
    return readableTextOn(colour);
}

QColor pointColor(const QString &text)
{
    return hexToColorOr(text, kDefaultPointColor);
}

std::optional<QUrl> websiteUrl(const QString &stored)
{
    const QString text = stored.trimmed();
    // Any whitespace inside the text rejects it outright rather than letting QUrl percent-encode
    // it into a different address.
    if (text.isEmpty() || text.contains(QRegularExpression(QStringLiteral("\\s"))))
        return std::nullopt;
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const auto match = scheme.match(text);
    QString withScheme = text;
    if (match.hasMatch()) {
        const QString name = match.captured(1).toLower();
        if (name != u"http" && name != u"https") {
            // "example.com:8080/x" reads as a scheme "example.com"; a dot in the name means a host.
            if (!name.contains(u'.'))
                return std::nullopt;
            withScheme = QStringLiteral("https://") + text;
        }
    } else {
        withScheme = QStringLiteral("https://") + text;
    }
    const QUrl url(withScheme, QUrl::StrictMode);
    // The scheme is checked again after parsing because a prefixed text can still parse to no
    // host, and only http and https may leave this function.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString name = url.scheme().toLower();
    if (name != u"http" && name != u"https")
        return std::nullopt;
    return url;
}

std::optional<QUrl> phoneUrl(const QString &stored)
{
    const QString text = stored.trimmed();
    static const QRegularExpression dialable(
        QRegularExpression::anchoredPattern(QStringLiteral("\\+?[0-9 ()./-]*[0-9][0-9 ()./-]*")));
    // The pattern needs at least one digit, so an empty or all-punctuation text gives none.
    if (!dialable.match(text).hasMatch())
        return std::nullopt;
    QString digits;
    for (const QChar c : text) {
        // A plus survives only before the first digit; e.g. "+1 (555) 010-2030" becomes
        // "tel:+15550102030".
        if (c.isDigit() || (c == u'+' && digits.isEmpty()))
            digits.append(c);
    }
    return QUrl(QStringLiteral("tel:") + digits);
}

QUrl directionsUrl(const Point &point)
{
    // The point's name is percent-encoded so that spaces, "&" or "=" in it cannot break the query.
    const QString query
        = QStringLiteral("api=1&destination=%1,%2&destination_place_id=%3")
              .arg(ApiDataSource::queryNumber(point.latitude), ApiDataSource::queryNumber(point.longitude),
                  QString::fromLatin1(QUrl::toPercentEncoding(point.name)));
    return QUrl(directionsAddress() + QStringLiteral("/maps/dir/?") + query, QUrl::TolerantMode);
}

QString pointLink(const Point &point)
{
    if (!point.username || point.username->isEmpty())
        return {};
    return siteAddress() + QStringLiteral("/") + QString::fromLatin1(QUrl::toPercentEncoding(*point.username));
}

std::int64_t renewalCost(const Point &point)
{
    return point.renewalCost.value_or(point.monthlyCost);
}

DateTime renewedUntil(const Point &point, const DateTime &now)
{
    // Time left on the point is kept: expiring in 5 days renews to 35 days from now, while an
    // expired point, or one expiring exactly now, gets 30 days from now.
    if (point.expiresAt && point.expiresAt->micros() > now.micros())
        return plusMicros(*point.expiresAt, kThirtyDaysMicros);
    return plusMicros(now, kThirtyDaysMicros);
}

bool showsExpiryWarning(const Point &point)
{
    return point.status == u"expired" && point.daysUntilDeletion.has_value();
}

EventStatus eventStatus(const Event &event)
{
    if (event.status == u"active")
        return EventStatus::Active;
    if (event.status == u"upcoming")
        return EventStatus::Upcoming;
    return EventStatus::Other;
}

QColor eventStatusColor(EventStatus status)
{
    switch (status) {
    case EventStatus::Active:
        return QColor(0x4C, 0xAF, 0x50);
    case EventStatus::Upcoming:
        return QColor(0xFF, 0x98, 0x00);
    case EventStatus::Other:
        break;
    }
    return QColor(0x9E, 0x9E, 0x9E);
}

Participation participationOf(const Event &event, bool viewerIsOwner)
{
    // The order decides which case wins: an owner or an inactive event offers nothing, having
    // participated beats a full event, and a full event beats the QR of a chat member.
    if (viewerIsOwner || eventStatus(event) != EventStatus::Active)
        return Participation::None;
    if (event.hasParticipated)
        return Participation::AlreadyParticipated;
    // Reaching the limit counts as full: 10 of 10 participants gives Full.
    if (event.participantsCount >= event.maxParticipants)
        return Participation::Full;
    if (event.isChatMember)
        return Participation::ShowQr;
    return Participation::JoinChat;
}

bool ownerMayDelete(const Event &event)
{
    return event.status != u"completed";
}

std::optional<std::int64_t> readInteger(const QString &text)
{
    // At most 18 digits, so any accepted text fits in int64 and toLongLong cannot overflow; a
    // 19-digit number is refused even when it would fit. "007" reads as 7, while " 7" or "" read
    // as none.
    static const QRegularExpression integer(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]{1,18}")));
    if (!integer.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

FieldError validateTitle(const QString &title)
{
    return title.trimmed().isEmpty() ? FieldError::TitleRequired : FieldError::None;
}

FieldError validateReward(const QString &reward)
{
    const auto value = readInteger(reward);
    return value && *value >= 0 ? FieldError::None : FieldError::RewardInvalid;
}

FieldError validateMaxParticipants(const QString &max)
{
    const auto value = readInteger(max);
    // Valid counts are 1..100: "0" or "x" give MaxRequired, "101" gives MaxLimit.
    if (!value || *value < 1)
        return FieldError::MaxRequired;
    return *value > 100 ? FieldError::MaxLimit : FieldError::None;
}

std::int64_t totalBank(const QString &reward, const QString &max)
{
    const auto participants = readInteger(max);
    if (!participants)
        return 0;
    // An unreadable reward counts as 0, while an unreadable participant count makes the whole bank
    // 0.
    const std::int64_t perParticipant = readInteger(reward).value_or(0);
    // Both are bounded by the field lengths; saturate rather than overflow on pasted giants.
    const long double product = static_cast<long double>(perParticipant) * static_cast<long double>(*participants);
    // 18-digit operands can overflow int64, e.g. 10^17 × 100, so the product is first checked in
    // long double and saturated to the limit of its sign.
    if (product > static_cast<long double>(INT64_MAX) || product < static_cast<long double>(INT64_MIN))
        return product > 0 ? INT64_MAX : INT64_MIN;
    return perParticipant * *participants;
}

bool showsBankPreview(const QString &reward, const QString &max)
{
    return readInteger(reward).value_or(0) > 0 && readInteger(max).value_or(0) > 0;
}

DateProblem checkEventDates(
    const std::optional<DateTime> &start, const std::optional<DateTime> &end, const DateTime &now)
{
    if (!start || !end)
        return DateProblem::Missing;
    // An end equal to the start passes; only a strictly earlier end is refused, and a missing date
    // is reported before either time comparison.
    if (end->micros() < start->micros())
        return DateProblem::EndBeforeStart;
    if (end->micros() < now.micros())
        return DateProblem::EndInPast;
    return DateProblem::None;
}

std::optional<DateTime> endAfterNewStart(const DateTime &start, const std::optional<DateTime> &end)
{
    // Example: with the start moved to 10:00 and the end at 09:00, the end becomes 11:00; an end
    // at 10:00 or later is kept.
    if (end && end->micros() < start.micros())
        return plusMicros(start, kHourMicros);
    return end;
}

DateTime initialStart(const std::optional<DateTime> &start, const DateTime &now)
{
    return start ? *start : plusMicros(now, kHourMicros);
}

DateTime initialEnd(const std::optional<DateTime> &start, const std::optional<DateTime> &end, const DateTime &now)
{
    if (end)
        return *end;
    // Without a stored end the picker proposes three hours after the start, or after now when
    // there is no start either.
    return plusMicros(start ? *start : now, 3 * kHourMicros);
}

QString failureText(const std::exception &error)
{
    QString text;
    // The backend's "error" field is used only when the body is an object holding a non-empty
    // string there; otherwise the HTTP error's own message is shown.
    if (const auto *http = dynamic_cast<const HttpError *>(&error)) {
        const nlohmann::json &body = http->body();
        if (body.is_object()) {
            const auto found = body.find("error");
            if (found != body.end() && found->is_string() && !found->get<std::string>().empty())
                text = QString::fromStdString(found->get<std::string>());
        }
        if (text.isEmpty())
            text = http->message();
    } else if (const auto *moxilError = dynamic_cast<const MoxilError *>(&error)) {
        text = moxilError->message();
    } else {
        text = QString::fromUtf8(error.what());
    }
    if (text.startsWith(QLatin1String("Exception: ")))
        text.remove(0, 11);
    return text;
}

} // namespace moxil::pointrules
