/*
 * Checks DataConverters' casts from JSON values, and the free functions parseDateTime and
 * dateToJson, against fixed inputs. Each case pins what converts, what it converts to, and which
 * error type a refused input throws. A year-1 timestamp is expected to become the current time,
 * which isNow checks.
 */
#include "core/utils/data_converters.h"
#include "core/utils/errors.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace moxil;
using nlohmann::json;

namespace {
bool isNow(const DateTime &d)
{
    // Within five seconds (5,000,000 microseconds) of now and not marked UTC.
    return std::llabs(d.micros() - DateTime::now().micros()) < 5'000'000 && !d.isUtc();
}
} // namespace

TEST(DataConverters, CastToInt)
{
    struct Case {
        json value;
        std::int64_t expected;
    };
    // Numeric strings may carry a sign, booleans become 1 and 0, and doubles truncate toward zero
    // (2.9 to 2, -2.9 to -2). Null, arrays and objects give 0.
    const Case cases[] = {{"42", 42}, {"-7", -7}, {"+3", 3}, {42, 42}, {true, 1}, {false, 0},
                          {2.9, 2},   {-2.9, -2}, {nullptr, 0}, {json::array({1}), 0}, {json::object(), 0}};
    for (const auto &c : cases)
        EXPECT_EQ(DataConverters::castToInt(c.value), c.expected) << c.value.dump();
    // Strings are strict: a trailing letter, a leading space or an empty string all throw
    // FormatError.
    EXPECT_THROW(DataConverters::castToInt("4x"), FormatError);
    EXPECT_THROW(DataConverters::castToInt(" 4"), FormatError);
    EXPECT_THROW(DataConverters::castToInt(""), FormatError);
}

TEST(DataConverters, CastToString)
{
    EXPECT_EQ(DataConverters::castToString(17), QStringLiteral("17"));
    EXPECT_EQ(DataConverters::castToString("héllo"), QStringLiteral("héllo"));
    try {
        DataConverters::castToString(nullptr);
        FAIL();
    } catch (const ConversionError &e) {
        // The error message is compared exactly.
        EXPECT_EQ(e.message(), QStringLiteral("CastToString failure"));
    }
}

TEST(DataConverters, CastToDateTime)
{
    EXPECT_TRUE(isNow(DataConverters::castToDateTime("0001-01-01T00:00:00Z")));
    const DateTime utc = DataConverters::castToDateTime("2024-03-01T10:00:00.123456Z");
    // castToDateTime gives a non-UTC value even for a "Z" text, unlike parseDateTime below.
    EXPECT_FALSE(utc.isUtc());
    // 2024-03-01T10:00:00Z is 1709287200 seconds after the epoch; with .123456 added that is
    // 1709287200123456 microseconds.
    EXPECT_EQ(utc.micros(), 1709287200123456LL);
    // An integer is read as milliseconds.
    EXPECT_EQ(DataConverters::castToDateTime(1500), DateTime::fromMillis(1500, false));
    try {
        DataConverters::castToDateTime(nullptr);
        FAIL();
    } catch (const ConversionError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("CastToDateTime failure ")));
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("null")));
    }
    // A double is refused here even though castToInt accepts 2.9. 2^60 milliseconds is out of
    // range and gives RangeError.
    EXPECT_THROW(DataConverters::castToDateTime(1.5), ConversionError);
    EXPECT_THROW(DataConverters::castToDateTime("yesterday"), FormatError);
    EXPECT_THROW(DataConverters::castToDateTime(std::int64_t(1) << 60), RangeError);
}

TEST(DataConverters, ParseDateTime)
{
    // parseDateTime is lenient: null, a double and the year-1 text all give the current time.
    EXPECT_TRUE(isNow(parseDateTime(nullptr)));
    EXPECT_TRUE(isNow(parseDateTime(2.5)));
    EXPECT_TRUE(isNow(parseDateTime("0001-01-01T00:00:00Z")));
    EXPECT_EQ(parseDateTime(0), DateTime::fromMillis(0, false));
    const DateTime utc = parseDateTime("2024-03-01T10:00:00+02:00");
    EXPECT_TRUE(utc.isUtc());
    // 10:00 at +02:00 is 08:00 UTC, which is 1709287200000 - 7200000 = 1709280000000 ms.
    EXPECT_EQ(utc.toMillis(), 1709280000000LL);
    const DateTime local = parseDateTime("2024-03-01T10:00:00");
    EXPECT_FALSE(local.isUtc());
    // A text with no offset is local time, so the expected value comes from Qt's local conversion
    // and the test holds in any time zone.
    EXPECT_EQ(local.toMillis(), QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::LocalTime).toMSecsSinceEpoch());
    EXPECT_THROW(parseDateTime("2024-13-01"), FormatError);
}

TEST(DataConverters, WrittenForm)
{
    // dateToJson writes milliseconds rounded down: -1 microsecond becomes -1, not 0.
    EXPECT_EQ(dateToJson(DateTime::fromMicros(-1, false)), -1);
    EXPECT_EQ(dateToJson(DateTime::fromMicros(1'500'000, true)), 1500);
    // Whole milliseconds print three fraction digits; anything finer prints six.
    EXPECT_EQ(DateTime::fromMicros(1'500'000, true).toIsoString(), QStringLiteral("1970-01-01T00:00:01.500Z"));
    EXPECT_EQ(DateTime::fromMicros(1'500'123, true).toIsoString(), QStringLiteral("1970-01-01T00:00:01.500123Z"));
    const DateTime local = DateTime::fromMicros(1709287200123456LL, false);
    // A local value written with toIsoString and read back with castToDateTime must come back
    // equal.
    EXPECT_EQ(DataConverters::castToDateTime(json(local.toIsoString().toStdString())), local);
}
