/*
 * Converts between text, epoch counts and DateTime values kept as microseconds since the Unix
 * epoch plus a UTC flag. Parsing first tries a hand-written reader for the strict zoned form,
 * which works on QString or UTF-8 bytes through the charAt overloads and does its own calendar
 * arithmetic in daysFromCivil. Anything that reader refuses goes to a regular expression and
 * QDateTime. Output goes through QDateTime at millisecond precision, and the remaining
 * microseconds are appended as text.
 */
#include "core/utils/date_time.h"

#include "core/utils/errors.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <chrono>
#include <string_view>

namespace moxil {

namespace {
// QDateTime covers far more, but the microsecond count must fit 64 bits: keep to years -9999..9999.
constexpr std::int64_t maxMillis = 253402300799999LL;
constexpr std::int64_t minMillis = -377705116800000LL;

// Integer division rounded toward negative infinity instead of toward zero. For floorDiv(-1500,
// 1000), q is -1, the remainder -500 is nonzero and the signs differ, so the result is -2.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Character access shared by the QString and the UTF-8 form of the fast reader.
char16_t charAt(const QString &text, qsizetype pos)
{
    return text[pos].unicode();
}

char16_t charAt(std::string_view text, qsizetype pos)
{
    // Each byte is widened on its own, so every byte of a multi-byte UTF-8 sequence is above 0x7F
    // and matches no digit or separator tested for.
    return char16_t(static_cast<unsigned char>(text[std::size_t(pos)]));
}

// Reads `count` decimal digits starting at pos as one number, or -1 on any non-digit. The caller
// must already have checked that pos + count is within the text.
template<typename Text>
int digitsAt(const Text &text, qsizetype pos, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = charAt(text, pos + i);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Gives the days from 1970-01-01 to a proleptic Gregorian date. January and February are counted
// at the end of the previous year, so the leap day comes last and doy needs no leap test. Eras are
// 400 years of 146097 days. Check with 1970-01-01: year 1969, era 4, yoe 369, doy 306, doe 135080,
// and 4 * 146097 + 135080 - 719468 = 0.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

// The form the backend sends, "YYYY-MM-DDTHH:MM:SS[.f...]" with a zone designator, read without the
// regular expression and QDateTime: message pages carry thousands of these. Anything else (no designator,
// so local time, or a looser spelling) is left to the general parser.
template<typename Text>
std::optional<std::int64_t> parseZonedIsoMicros(const Text &text)
{
    // The shortest accepted text is twenty characters: nineteen for the date and time plus "Z".
    // That length also keeps every fixed position read below in range.
    const qsizetype n = qsizetype(text.size());
    if (n < 20 || charAt(text, 4) != u'-' || charAt(text, 7) != u'-'
        || (charAt(text, 10) != u'T' && charAt(text, 10) != u' ') || charAt(text, 13) != u':'
        || charAt(text, 16) != u':')
        return std::nullopt;
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
    // A -1 from a non-digit fails these lower bounds. Year 0000 is left to the general parser.
    if (year < 1 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59
        || second < 0 || second > 59)
        return std::nullopt;
    static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > monthDays[month - 1] + (month == 2 && leap))
        return std::nullopt;

    qsizetype pos = 19;
    std::int64_t fractionMicros = 0;
    if (pos < n && (charAt(text, pos) == u'.' || charAt(text, pos) == u',')) {
        const qsizetype start = ++pos;
        while (pos < n && charAt(text, pos) >= u'0' && charAt(text, pos) <= u'9') {
            // Digits after the sixth are consumed but dropped, which truncates to whole
            // microseconds. The loop below then scales short fractions, so ".5" reads 5 and then
            // becomes 500000.
            if (pos - start < 6)
                fractionMicros = fractionMicros * 10 + (charAt(text, pos) - u'0');
            ++pos;
        }
        if (pos == start)
            return std::nullopt;
        for (qsizetype i = pos - start; i < 6; ++i)
            fractionMicros *= 10;
    }

    if (pos == n)
        return std::nullopt; // local wall-clock time
    std::int64_t offsetSeconds = 0;
    const char16_t zone = charAt(text, pos);
    if (zone == u'Z' || zone == u'z') {
        if (pos + 1 != n)
            return std::nullopt;
    } else if (zone == u'+' || zone == u'-') {
        // The number of characters after the sign decides the form: "+HH", "+HHMM" or "+HH:MM".
        // Any other length leaves hours at -1, and the parse fails.
        const qsizetype rest = n - pos - 1;
        int hours = -1, minutes = 0;
        if (rest == 2) {
            hours = digitsAt(text, pos + 1, 2);
        } else if (rest == 4) {
            hours = digitsAt(text, pos + 1, 2);
            minutes = digitsAt(text, pos + 3, 2);
        } else if (rest == 5 && charAt(text, pos + 3) == u':') {
            hours = digitsAt(text, pos + 1, 2);
            minutes = digitsAt(text, pos + 4, 2);
        }
        if (hours < 0 || minutes < 0)
            return std::nullopt;
        offsetSeconds = std::int64_t(hours) * 3600 + std::int64_t(minutes) * 60;
        if (zone == u'-')
            offsetSeconds = -offsetSeconds;
    } else {
        return std::nullopt;
    }
    const std::int64_t seconds =
        daysFromCivil(year, unsigned(month), unsigned(day)) * 86400 + hour * 3600 + minute * 60 + second;
    // Subtracting the offset turns wall-clock time into UTC, so 10:00 with +02:00 becomes 08:00
    // UTC.
    return (seconds - offsetSeconds) * 1000000 + fractionMicros;
}
} // namespace

DateTime DateTime::now()
{
    using namespace std::chrono;
    return {duration_cast<microseconds>(system_clock::now().time_since_epoch()).count(), false};
}

DateTime DateTime::fromMicros(std::int64_t micros, bool utc)
{
    return {micros, utc};
}

DateTime DateTime::fromMillis(std::int64_t millis, bool utc)
{
    // The bound also keeps millis * 1000 within 64 bits, so the multiplication below cannot
    // overflow.
    if (millis > maxMillis || millis < minMillis)
        throw RangeError(QStringLiteral("Milliseconds since epoch out of range: %1").arg(millis));
    return {millis * 1000, utc};
}

std::optional<DateTime> DateTime::parseZonedIso(std::string_view utf8)
{
    if (const auto micros = parseZonedIsoMicros(utf8))
        return DateTime(*micros, true);
    return std::nullopt;
}

std::optional<DateTime> DateTime::parseIso(const QString &text)
{
    if (const auto micros = parseZonedIsoMicros(text))
        return DateTime(*micros, true);
    // The pattern is compiled once. It accepts a signed year of four to six digits, an optional
    // time with optional seconds and fraction, and an optional zone; a missing time part reads as
    // midnight.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(
        QStringLiteral(R"(([+-]?\d{4,6})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?)"
                       R"((Z|z|[+-]\d{2}(?::?\d{2})?)?)")));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int year = m.captured(1).toInt();
    const QDate date(year, m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid() || year < -9999 || year > 9999)
        return std::nullopt;
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    std::int64_t fractionMicros = 0;
    // Padding and then cutting to six digits scales the fraction to microseconds: "5" becomes
    // 500000 and "1234567" becomes 123456.
    if (const QString fraction = m.captured(7); !fraction.isEmpty())
        fractionMicros = (fraction + QStringLiteral("000000")).left(6).toLongLong();

    const QString zone = m.captured(8);
    const QTime time(hour, minute, second);
    std::int64_t millis;
    if (zone.isEmpty()) {
        millis = QDateTime(date, time, Qt::LocalTime).toMSecsSinceEpoch();
    } else {
        int offsetSeconds = 0;
        if (zone != QLatin1String("Z") && zone != QLatin1String("z")) {
            // With the sign and any colon dropped, the first two digits are hours and the rest are
            // minutes. "+0530" gives 5 * 3600 + 30 * 60 = 19800 seconds, and "+05" leaves an empty
            // minutes part that reads as 0.
            const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
            offsetSeconds = digits.left(2).toInt() * 3600 + digits.mid(2).toInt() * 60;
            if (zone.startsWith(QLatin1Char('-')))
                offsetSeconds = -offsetSeconds;
        }
        millis = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch() - std::int64_t(offsetSeconds) * 1000;
    }
    return DateTime(millis * 1000 + fractionMicros, !zone.isEmpty());
}

std::int64_t DateTime::toMillis() const
{
    // Flooring keeps the remainder used in toIsoString between 0 and 999: -1500 microseconds
    // become -2 ms, not -1.
    return floorDiv(m_micros, 1000);
}

QString DateTime::toIsoString() const
{
    const std::int64_t millis = toMillis();
    const int subMillis = int(m_micros - millis * 1000);
    const QDateTime dt = QDateTime::fromMSecsSinceEpoch(millis, m_utc ? Qt::UTC : Qt::LocalTime);
    QString text = dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // The extra three digits are added only when they are nonzero. 1500 microseconds print as
    // ".001500", and 1000 as ".001".
    if (subMillis != 0)
        text += QStringLiteral("%1").arg(subMillis, 3, 10, QLatin1Char('0'));
    if (m_utc)
        text += QLatin1Char('Z');
    return text;
}

} // namespace moxil
