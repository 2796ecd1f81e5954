/*
 * Checks the pure point-editing rules with table-driven cases: colour texts in both directions,
 * the tag rule, contact counting and monthly cost, and how server refusal and username texts are
 * mapped. It also covers history dates, category icons and colours, position and rating texts, and
 * the location picker's request area and square lookup. Each table runs under SCOPED_TRACE, so a
 * failure names its case. The tag test keeps one list across its steps, so each outcome depends on
 * the steps before it.
 */
#include "presentation/bloc/point_edit/location_picker_bloc.h"
#include "presentation/bloc/point_edit/point_edit_rules.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace moxil {
namespace {

using namespace pointedit;

TEST(PointEditRulesTest, ColourTextsAreReadOnceAndWrittenInLowerCase)
{
    // Each channel is written as two lower-case hex digits, and alpha is dropped.
    EXPECT_EQ(colorToHex(QColor(0xFF, 0x57, 0x22)), QStringLiteral("#ff5722"));
    EXPECT_EQ(colorToHex(QColor(0x00, 0x0A, 0xB0, 0x40)), QStringLiteral("#000ab0")); // alpha is not written

    struct Case {
        const char *text;
        QRgb expected;
    };
    // Text that is not six or eight hex digits after at most one leading # gives this fallback, as
    // the cases show: three, seven, doubled # or a trailing space all fail. Eight digits put alpha
    // first.
    const QRgb fallback = 0xFFFF5722;
    const Case cases[] = {
        { "#ff5722", 0xFFFF5722 },
        { "ff5722", 0xFFFF5722 },
        { "#FF5722", 0xFFFF5722 },
        { "#80FF5722", 0x80FF5722 },
        { "#2196F3", 0xFF2196F3 },
        { "#FFF", fallback },
        { "#FF5722A", fallback },
        { "zz5722", fallback },
        { "", fallback },
        { "##2196F3", fallback },
        { "#2196F3 ", fallback },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pointedit::hexToColor(QString::fromLatin1(c.text)).rgba(), c.expected);
    }
}

TEST(PointEditRulesTest, TagRule)
{
    struct Step {
        const char *input;
        TagOutcome outcome;
    };
    // One list is shared by every step, so duplicates and the limit are judged against what
    // earlier steps added.
    QStringList tags;
    const Step steps[] = {
        { "  hot deal ", TagOutcome::Added }, // blanks around and inside go
        { "#sale", TagOutcome::Added },
        { "#Sale", TagOutcome::Added }, // case counts
        { "sale", TagOutcome::Duplicate }, // becomes #sale, already there
        { "   ", TagOutcome::Empty },
        { "a\tb\nc", TagOutcome::Added },
        { "fifth", TagOutcome::Added },
        { "sixth", TagOutcome::Full },
        { "", TagOutcome::Empty },
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.input);
        EXPECT_EQ(addTag(tags, QString::fromLatin1(s.input)), s.outcome);
    }
    // Five tags remain. Whitespace anywhere is removed (a\tb\nc becomes #abc) and # is added once,
    // so sixth was refused as Full.
    EXPECT_EQ(tags, (QStringList { "#hotdeal", "#sale", "#Sale", "#abc", "#fifth" }));
}

TEST(PointEditRulesTest, CostCountsContactsTheSameWayInTotalAndBreakdown)
{
    struct Case {
        const char *name;
        bool phoneOn;
        const char *phone;
        bool websiteOn;
        const char *website;
        int tags;
        int contacts;
        std::int64_t total; // base 2, commission 3
    };
    const Case cases[] = {
        { "nothing", false, "", false, "", 0, 0, 5 },
        { "phone on but blank", true, "   ", false, "", 0, 0, 5 },
        { "phone typed but off", false, "+372", false, "", 0, 0, 5 },
        { "phone on and typed", true, "+372", false, "", 0, 1, 6 },
        { "both with tags", true, "+372", true, "example.com", 3, 2, 10 },
        { "website only, five tags", false, "", true, " x ", 5, 1, 11 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A contact counts only when its switch is on and its text is not blank after trimming.
        const int contacts
            = countedContacts(c.phoneOn, QString::fromLatin1(c.phone), c.websiteOn, QString::fromLatin1(c.website));
        EXPECT_EQ(contacts, c.contacts);
        // With base 2 and commission 3, each contact and each tag adds one; phone and website with
        // three tags give 2 + 3 + 2 + 3 = 10.
        EXPECT_EQ(monthlyCost(2, 3, contacts, c.tags), c.total);
    }
}

TEST(PointEditRulesTest, RefusalAndUsernameTexts)
{
    struct Refusal {
        const char *reason;
        RefusalText text;
    };
    const Refusal refusals[] = {
        { "Point creation is not allowed in this chat", RefusalText::NotAllowed },
        { "not allowed: reputation too low", RefusalText::NotAllowed }, // the first phrase wins
        { "You need permission", RefusalText::NoPermission },
        { "Your reputation is low", RefusalText::ReputationTooLow },
        { "Reputation is low", RefusalText::AsSent }, // case counts
        { "Not Allowed", RefusalText::AsSent },
        { "", RefusalText::AsSent },
    };
    // The first matching phrase decides, and matching is case-sensitive. A reason naming both "not
    // allowed" and reputation maps to NotAllowed, and anything unmatched, including empty text, is
    // shown as sent.
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.reason);
        EXPECT_EQ(refusalText(QString::fromLatin1(r.reason)), r.text);
    }

    struct Username {
        const char *text;
        UsernameError error;
    };
    const Username usernames[] = {
        { "This username is ALREADY TAKEN", UsernameError::Taken },
        { "The name is reserved and cannot be used", UsernameError::ReservedFormat },
        { "Username may only contain letters", UsernameError::InvalidChars },
        { "Something else", UsernameError::AsSent },
    };
    // ALREADY TAKEN in upper case still maps to Taken, unlike the case-sensitive refusal matching
    // above.
    for (const Username &u : usernames) {
        SCOPED_TRACE(u.text);
        EXPECT_EQ(usernameError(QString::fromLatin1(u.text)), u.error);
    }
    // The hyphen, space, é and ! are removed, while letters, digits and the underscore stay.
    EXPECT_EQ(filterUsername(QStringLiteral("my-cafe name_1\u00E9!")), QStringLiteral("mycafename_1"));
    // Only one leading "Exception: " prefix is stripped.
    EXPECT_EQ(stripException(QStringLiteral("Exception: Exception: boom")), QStringLiteral("Exception: boom"));
}

TEST(PointEditRulesTest, HistoryDates)
{
    const QDateTime at(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);
    // An ISO timestamp, with or without fractional seconds, becomes a local-time day.month.year
    // string; empty or unreadable text gives an empty string.
    EXPECT_EQ(historyDate(at.toString(Qt::ISODate)), at.toLocalTime().toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(historyDate(QStringLiteral("2026-03-05T10:00:00.123456Z")),
        at.toLocalTime().toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_TRUE(historyDate(QString()).isEmpty());
    EXPECT_TRUE(historyDate(QStringLiteral("soon")).isEmpty());
}

TEST(PointEditRulesTest, CategoriesPositionsAndRatings)
{
    struct Case {
        const char *category;
        const char *icon;
        QRgb colour;
    };
    const Case cases[] = {
        { "shop", "shopping_cart", 0xFF2196F3 },
        { "cafe", "local_cafe", 0xFFFF9800 },
        { "restaurant", "local_cafe", 0xFFFF9800 },
        { "autoshop", "local_gas_station", 0xFF4CAF50 },
        { "barbershop", "content_cut", 0xFF9C27B0 },
        { "pharmacy", "local_pharmacy", 0xFFF44336 },
        { "museum", "museum", 0xFF9E9E9E },
        { "Cafe", "store", 0xFF9E9E9E },
        { "", "store", 0xFF9E9E9E },
    };
    // Matching is exact: Cafe and the empty category fall back to the store icon with grey, the
    // same grey museum gets.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.category);
        EXPECT_EQ(categoryIcon(QString::fromLatin1(c.category)), QString::fromLatin1(c.icon));
        EXPECT_EQ(categoryColor(QString::fromLatin1(c.category)).rgba(), c.colour);
    }
    // Positions use four decimals and ratings one, so 4.66 rounds to 4.7.
    EXPECT_EQ(positionText(55.75, 37.6), QStringLiteral("55.7500, 37.6000"));
    EXPECT_EQ(ratingText(4), QStringLiteral("4.0"));
    EXPECT_EQ(ratingText(4.66), QStringLiteral("4.7"));
}

TEST(PointEditRulesTest, PickerAreaAndSquareMatch)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *name;
        LoadSquaresEvent visible;
        LocationPickerBloc::Area expected;
    };
    const Case cases[] = {
        { "wide view uses its edges", { 59.5, 59.4, 24.9, 24.7, { 59.45, 24.8 } }, { { 59.4, 24.7 }, { 59.5, 24.9 } } },
        { "zoomed in: centre +- 0.01", { 59.441, 59.433, 24.75, 24.74, { 59.437, 24.745 } },
            { { 59.427, 24.735 }, { 59.447, 24.755 } } },
        { "tall but narrow", { 59.5, 59.4, 24.75, 24.74, { 59.45, 24.745 } }, { { 59.4, 24.735 }, { 59.5, 24.755 } } },
        { "edges not a number", { nan, nan, nan, nan, { 1, 2 } }, { { 0.99, 1.99 }, { 1.01, 2.01 } } },
    };
    // Wide spans of visible edges (0.1 or 0.2 degrees here) are kept. Narrow ones (0.008 or 0.01)
    // are replaced by the centre ±0.01 on that axis alone, and NaN edges are also replaced.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LocationPickerBloc::Area area = LocationPickerBloc::requestArea(c.visible);
        EXPECT_NEAR(area.southWest.latitude, c.expected.southWest.latitude, 1e-9);
        EXPECT_NEAR(area.southWest.longitude, c.expected.southWest.longitude, 1e-9);
        EXPECT_NEAR(area.northEast.latitude, c.expected.northEast.latitude, 1e-9);
        EXPECT_NEAR(area.northEast.longitude, c.expected.northEast.longitude, 1e-9);
    }

    PointSquare owned { 55.745, 37.615, 7, true, QStringLiteral("#123456") };
    PointSquare chatless { 55.755, 37.615, 0, false, QStringLiteral("#2196F3") };
    const QList<PointSquare> squares { owned, chatless };
    struct Tap {
        const char *name;
        double lat;
        double lng;
        bool matches;
    };
    const Tap taps[] = {
        { "inside", 55.7421, 37.6188, true },
        { "55.75 lies in the cell below", 55.75, 37.6188, true },
        { "just above that edge: the square without a chat", 55.7501, 37.6188, false },
        { "next cell east", 55.7421, 37.6201, false },
        { "not a number", std::nan(""), 37.61, false },
        { "latitude out of range", 123.0, 37.61, false },
    };
    // The cases treat each square as a 0.01-degree cell around its centre. 55.75 falls in the
    // owned cell, while 55.7501 falls in the chatless one, which never matches. NaN and
    // out-of-range latitudes give no match.
    for (const Tap &t : taps) {
        SCOPED_TRACE(t.name);
        const auto match = LocationPickerBloc::squareAt(squares, t.lat, t.lng);
        EXPECT_EQ(match.has_value(), t.matches);
        if (match) {
            EXPECT_EQ(match->chatId, 7);
        }
    }
}

} // namespace
} // namespace moxil
