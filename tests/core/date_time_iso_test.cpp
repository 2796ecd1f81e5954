/*
 * Tests two ISO date parsers against each other: DateTime::parseIso on a QString, and
 * DateTime::parseZonedIso on UTF-8 text. The first test builds 2000 random zoned timestamps with
 * seconds and a six-digit fraction. It requires both parsers to agree with Qt's calendar
 * arithmetic and with each other. The second test lists spellings parseZonedIso refuses and states
 * which of them parseIso still reads.
 */
#include "core/utils/date_time.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <random>

using namespace moxil;

namespace {
// The instant by Qt's own calendar arithmetic, as the general parser computes it.
std::int64_t expectedMicros(int y, int mo, int d, int h, int mi, int s, int micros, int offsetSeconds)
{
    const QDateTime utc(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
    // The offset is subtracted after converting to UTC: 10:00 at +03:00 is 07:00 UTC. Milliseconds
    // are then scaled to microseconds and the fraction is added.
    return (utc.toMSecsSinceEpoch() - std::int64_t(offsetSeconds) * 1000) * 1000 + micros;
}
} // namespace

TEST(DateTimeIso, ZonedFormAgreesWithCalendar)
{
    // A fixed seed makes every run draw the same 2000 timestamps, so a failure repeats.
    std::mt19937 random(7);
    const char *zones[] = {"Z", "+03:00", "-05:30", "+0145", "-11", "z"};
    // Each offset matches the zone at the same index: "+0145" is 1 h 45 min, "-11" is -11 h, and a
    // lowercase "z" is UTC like "Z".
    const int offsets[] = {0, 3 * 3600, -(5 * 3600 + 30 * 60), 3600 + 45 * 60, -11 * 3600, 0};
    for (int i = 0; i < 2000; ++i) {
        // Years run from 1 to 9999. The day is drawn from that month's actual length, so every
        // generated date exists.
        const int y = 1 + int(random() % 9999), mo = 1 + int(random() % 12);
        const int d = 1 + int(random() % QDate(y, mo, 1).daysInMonth());
        const int h = int(random() % 24), mi = int(random() % 60), s = int(random() % 60);
        const int micros = int(random() % 1000000);
        const int z = int(random() % std::size(zones));
        // Every field is zero-padded, and the fraction always has six digits.
        const QString text = QStringLiteral("%1-%2-%3T%4:%5:%6.%7%8")
                                 .arg(y, 4, 10, QLatin1Char('0'))
                                 .arg(mo, 2, 10, QLatin1Char('0'))
                                 .arg(d, 2, 10, QLatin1Char('0'))
                                 .arg(h, 2, 10, QLatin1Char('0'))
                                 .arg(mi, 2, 10, QLatin1Char('0'))
                                 .arg(s, 2, 10, QLatin1Char('0'))
                                 .arg(micros, 6, 10, QLatin1Char('0'))
                                 .arg(QLatin1String(zones[z]));
        const auto fromQString = DateTime::parseIso(text);
        const auto fromUtf8 = DateTime::parseZonedIso(text.toStdString());
        // ASSERT stops this test at the first parse failure, because the lines after it
        // dereference both results.
        ASSERT_TRUE(fromQString && fromUtf8) << qPrintable(text);
        EXPECT_EQ(fromQString->micros(), expectedMicros(y, mo, d, h, mi, s, micros, offsets[z])) << qPrintable(text);
        EXPECT_TRUE(fromQString->isUtc());
        EXPECT_EQ(*fromUtf8, *fromQString) << qPrintable(text);
    }
}

TEST(DateTimeIso, StrictFormLeavesOtherSpellingsToGeneralParser)
{
    struct Case {
        const char *text;
        bool general; // the general parser reads it
    };
    const Case cases[] = {
        {"2024-03-01T10:00:00", true},       // local time
        {"2024-03-01T10:00Z", true},         // no seconds
        {"2024-03-01", true},                // date only
        {"+2024-03-01T10:00:00Z", true},     // signed year
        {"2024-02-30T10:00:00Z", false},     // no such day
        {"2023-02-29T10:00:00Z", false},     // not a leap year
        {"2024-03-01T24:00:00Z", false},
        {"2024-03-01T10:00:60Z", false},
        {"2024-03-01T10:00:00.Z", false},
        {"2024-03-01T10:00:00Zjunk", false},
        {"2024-03-01T10:00:00+3", false},
        {"0000-01-01T00:00:00Z", false},
        {"2024-03-01T10:00:00\nZ", false},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(DateTime::parseZonedIso(c.text)) << c.text;
        // parseZonedIso refuses every case; parseIso reads only the local, seconds-less, date-only
        // and signed-year forms.
        EXPECT_EQ(DateTime::parseIso(QString::fromLatin1(c.text)).has_value(), c.general) << c.text;
    }
    // A comma fraction and "+00:00" are accepted: 2024-02-29 23:59:59.5 UTC is 1709251199.5 s.
    EXPECT_EQ(DateTime::parseZonedIso("2024-02-29T23:59:59,5+00:00")->micros(), 1709251199500000LL);
    // One microsecond before the epoch is -1, so times before 1970 are negative.
    EXPECT_EQ(DateTime::parseZonedIso("1969-12-31T23:59:59.999999Z")->micros(), -1);
}
