// The lenient integer and text readers of event payloads, and the preview cut.

#include "data/sync/dm_repository.h"
#include "data/sync/lenient_values.h"
#include "data/sync/sync_service.h"

#include <gtest/gtest.h>

#include <limits>

namespace moxil {
namespace {

using nlohmann::json;

// Each case goes through both SyncService::_parseInt and DmRepository::_intOf, so the two readers
// must agree. Reals are cut toward zero (7.9 gives 7, -7.9 gives -7). Texts must be only an
// optional sign and digits that fit in int64. Anything else, including null, booleans and lists,
// gives no value.
TEST(LenientValuesTest, IntegersAreReadFromNumbersAndDecimalTexts)
{
    // The edges are checked exactly: "9223372036854775807" must give max. One more, whether as
    // text, as the unsigned 2^63 or as the real 1e19, must give no value rather than a wrapped or
    // clipped number.
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char *name;
        json value;
        std::optional<std::int64_t> expected;
    };
    const Case cases[] = {
        {"null", nullptr, std::nullopt},
        {"integer", 7, 7},
        {"negative integer", -7, -7},
        {"real", 7.9, 7},
        {"negative real toward zero", -7.9, -7},
        {"text", "42", 42},
        {"text with a sign", "+42", 42},
        {"negative text", "-42", -42},
        {"largest text", "9223372036854775807", max},
        {"smallest text", "-9223372036854775808", min},
        {"text beyond the range", "9223372036854775808", std::nullopt},
        {"text below the range", "-9223372036854775809", std::nullopt},
        {"unsigned beyond the range", std::uint64_t(max) + 1, std::nullopt},
        {"real beyond the range", 1e19, std::nullopt},
        {"real below the range", -1e19, std::nullopt},
        {"text with spaces", " 5", std::nullopt},
        {"text with a fraction", "5.5", std::nullopt},
        {"empty text", "", std::nullopt},
        {"a sign alone", "-", std::nullopt},
        {"words", "abc", std::nullopt},
        {"boolean", true, std::nullopt},
        {"list", json::array({1}), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SyncService::_parseInt(c.value), c.expected);
        EXPECT_EQ(DmRepository::_intOf(c.value), c.expected);
    }
}

// Strings come back unchanged, and numbers and booleans as their JSON text (4.5 as "4.5", true as
// "true"). An empty string stays a present, empty text, while null gives no value at all.
TEST(LenientValuesTest, TextIsTakenAsItIsOrByTheValuesTextForm)
{
    EXPECT_EQ(lenient::textOf(json("m1")), QStringLiteral("m1"));
    EXPECT_EQ(lenient::textOf(json(42)), QStringLiteral("42"));
    EXPECT_EQ(lenient::textOf(json(4.5)), QStringLiteral("4.5"));
    EXPECT_EQ(lenient::textOf(json(true)), QStringLiteral("true"));
    EXPECT_EQ(lenient::textOf(json("")), QString());
    EXPECT_FALSE(lenient::textOf(json(nullptr)));
}

// Up to 100 UTF-16 code units pass unchanged; longer text keeps 100 units plus U+2026. When unit
// 100 would be the first half of a pair, the cut moves to 99. So 99 'a' plus the pair (101 units)
// gives 99 'a' and U+2026, while 98 'a', the pair and 'b' keep the pair whole.
TEST(LenientValuesTest, PreviewsCutAtAHundredCodeUnitsWithoutSplittingACharacter)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two code units
    struct Case {
        const char *name;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {"short", QStringLiteral("hi"), QStringLiteral("hi")},
        {"exactly 100", QString(100, QLatin1Char('a')), QString(100, QLatin1Char('a'))},
        {"101", QString(101, QLatin1Char('a')), QString(100, QLatin1Char('a')) + QChar(0x2026)},
        {"pair ending at 100", QString(98, QLatin1Char('a')) + emoji + QStringLiteral("b"),
         QString(98, QLatin1Char('a')) + emoji + QChar(0x2026)},
        {"pair across the cut", QString(99, QLatin1Char('a')) + emoji, QString(99, QLatin1Char('a')) + QChar(0x2026)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DmRepository::_preview(c.text), c.expected);
    }
}

} // namespace
} // namespace moxil
