#include "core/utils/date_time.h"

#include "core/utils/errors.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <chrono>

namespace moxil {

namespace {
// QDateTime covers far more, but the microsecond count must fit 64 bits: keep to years -9999..9999.
constexpr std::int64_t maxMillis = 253402300799999LL;
constexpr std::int64_t minMillis = -377705116800000LL;

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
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
    if (millis > maxMillis || millis < minMillis)
        throw RangeError(QStringLiteral("Milliseconds since epoch out of range: %1").arg(millis));
    return {millis * 1000, utc};
}

std::optional<DateTime> DateTime::parseIso(const QString &text)
{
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
    return floorDiv(m_micros, 1000);
}

QString DateTime::toIsoString() const
{
    const std::int64_t millis = toMillis();
    const int subMillis = int(m_micros - millis * 1000);
    const QDateTime dt = QDateTime::fromMSecsSinceEpoch(millis, m_utc ? Qt::UTC : Qt::LocalTime);
    QString text = dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (subMillis != 0)
        text += QStringLiteral("%1").arg(subMillis, 3, 10, QLatin1Char('0'));
    if (m_utc)
        text += QLatin1Char('Z');
    return text;
}

} // namespace moxil
