/*
 * Checks the pure point and event rules in pointrules, and the countdown and activation helpers in
 * qrcountdown, against hand-worked tables. Distances are built as longitude steps along the
 * equator, so a metre count maps straight onto a haversine result. Text inputs cover the edge
 * cases of ids, links, phones, colours and form fields. Every DateTime comes from one fixed
 * instant, so offsets in microseconds can be compared exactly. No test shares state with another.
 */
#include "presentation/bloc/point/point_rules.h"
#include "presentation/bloc/point/qr_token_bloc.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace moxil {
namespace {

using namespace pointrules;

// Metres along the equator as degrees of longitude: a degree there is 111 319.490793 m on the WGS-84 equator
// (40 075 016.686 m around), a figure from geodesy, not from the code under test.
double metresAsEquatorLongitude(double metres)
{
    // Dividing by the length of one degree turns, e.g., 300 m into about 0.0026949 degrees. On the
    // equator the haversine of that step gives back 300 m, which the 1e-3 check below confirms
    // before the radius rule is tested.
    return metres / 111319.490793;
}

TEST(PointRules, CheckinRadiusHoldsUpToAndIncluding300Metres)
{
    struct Case {
        double metres;
        bool accepted;
    };
    // The cases straddle the limit on both sides: 300.0 is still accepted and 300.5 is not, so the
    // radius is inclusive.
    for (const Case &c :
        { Case { 0, true }, Case { 299.9, true }, Case { 300.0, true }, Case { 300.5, false }, Case { 5000, false } }) {
        // Both points lie on the equator, at longitude 10 and at 10 plus the step, so the
        // great-circle distance should equal the metres asked for.
        const double distance = haversineMeters(0.0, 10.0, 0.0, 10.0 + metresAsEquatorLongitude(c.metres));
        EXPECT_NEAR(distance, c.metres, 1e-3) << c.metres;
        EXPECT_EQ(isWithinCheckinRadius(distance), c.accepted) << c.metres;
    }
    // NaN compares false with everything, and a NaN distance must still not pass as within the
    // radius.
    EXPECT_FALSE(isWithinCheckinRadius(std::nan("")));
    // A quarter of the WGS-84 equator, and one arc-minute of a meridian on its sphere (a nautical mile of it).
    EXPECT_NEAR(haversineMeters(0, 0, 0, 90), 10018754.1715, 1e-3);
    // Both expected values follow from a sphere of radius 6 378 137 m: a quarter turn is pi/2
    // times it, and one arc-minute is pi/10800 times it, about 1855.32 m. Along a meridian this
    // does not depend on the latitude of 59.
    EXPECT_NEAR(haversineMeters(59.0, 24.0, 59.0 + 1.0 / 60, 24.0), 1855.3248, 1e-3);
}

TEST(PointRules, OnlyAsciiDigitKeysAreIds)
{
    // Leading zeros are allowed and a lone 0 counts. The empty key, any sign, dot, space or letter
    // makes a key non-numeric.
    for (const char *key : { "123", "007", "0" })
        EXPECT_TRUE(isNumericKey(QString::fromLatin1(key))) << key;
    for (const char *key : { "42abc", "cafe_123", "", "-5", "+5", "1.5", " 12" })
        EXPECT_FALSE(isNumericKey(QString::fromLatin1(key))) << key;
    EXPECT_FALSE(isNumericKey(QStringLiteral("١٢٣"))); // Arabic-Indic digits are not an id
}

TEST(PointRules, WebsitesOpenOnlyAsHttp)
{
    struct Case {
        const char *stored;
        const char *opened; // nullptr: refused
    };
    const Case cases[] = {
        { "https://example.com/a?b=1", "https://example.com/a?b=1" },
        { "http://example.com", "http://example.com" },
        { "example.com/menu", "https://example.com/menu" },
        { "example.com:8080/x", "https://example.com:8080/x" },
        { "  www.example.org  ", "https://www.example.org" },
        { "javascript:alert(1)", nullptr },
        { "file:///etc/passwd", nullptr },
        { "mailto:a@b.c", nullptr },
        { "ftp://example.com", nullptr },
        { "", nullptr },
        { "two words.com", nullptr },
    };
    for (const Case &c : cases) {
        // value_or(QUrl()) turns a missing result into an empty string, so a wrong refusal still
        // fails the comparison and prints the stored text.
        const auto url = websiteUrl(QString::fromUtf8(c.stored));
        if (!c.opened)
            EXPECT_FALSE(url.has_value()) << c.stored;
        else
            EXPECT_EQ(url.value_or(QUrl()).toString(), QString::fromLatin1(c.opened)) << c.stored;
    }
}

TEST(PointRules, PhonesOpenOnlyAsTel)
{
    // Spaces, brackets and dashes are dropped and a leading plus is kept: "+372 5555 0101" becomes
    // tel:+37255550101.
    EXPECT_EQ(
        phoneUrl(QStringLiteral("+372 5555 0101")).value_or(QUrl()).toString(), QStringLiteral("tel:+37255550101"));
    EXPECT_EQ(phoneUrl(QStringLiteral("(01) 23-45")).value_or(QUrl()).toString(), QStringLiteral("tel:012345"));
    // A lone plus, letters, or a separator such as the semicolon refuse the number instead of
    // being stripped away.
    for (const char *bad : { "", "call me", "javascript:alert(1)", "+", "12;34" })
        EXPECT_FALSE(phoneUrl(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(PointRules, TextOnThePointColourIsChosenByContrastRatio)
{
    // The ratio is (lighter + 0.05) / (darker + 0.05) of relative luminance. For the turquoise
    // below, at 0.49, white gives 1.05 / 0.54 ≈ 1.9 and black gives 0.54 / 0.05 ≈ 10.8. The cases
    // sit near the crossover on both sides.
    EXPECT_EQ(contrastColor(QColor(Qt::white)), QColor(Qt::black));
    EXPECT_EQ(contrastColor(QColor(0xFF, 0xEB, 0x3B)), QColor(Qt::black)); // yellow
    EXPECT_EQ(contrastColor(QColor(Qt::black)), QColor(Qt::white));
    EXPECT_EQ(contrastColor(QColor(0x1E, 0x88, 0xE5)), QColor(Qt::black)); // blue: white 3.7:1, black 5.7:1
    // Turquoise (luminance 0.49): white reads at 1.9:1, black at 10.9:1.
    EXPECT_EQ(contrastColor(QColor(0x4E, 0xCD, 0xC4)), QColor(Qt::black));
    // The points' orange: white 3.2:1, black 6.6:1.
    EXPECT_EQ(contrastColor(QColor(0xFF, 0x57, 0x22)), QColor(Qt::black));
    EXPECT_EQ(contrastColor(QColor(0x3F, 0x51, 0xB5)), QColor(Qt::white)); // indigo: white 6.9:1, black 3.1:1
    // Both ratios are above 4:1 here, yet white wins because only the higher one is taken.
    EXPECT_EQ(contrastColor(QColor(0x2E, 0x7D, 0x32)), QColor(Qt::white)); // green: white 5.1:1, black 4.1:1
    // Unreadable colour texts fall back to the points' colour; 3 and 7 digits are not colours.
    for (const char *bad : { "#abc", "#1234567", "red", "" })
        EXPECT_EQ(pointColor(QString::fromLatin1(bad)), QColor(0xFF, 0x57, 0x22)) << bad;
    // A missing '#' is tolerated when exactly six hex digits follow.
    EXPECT_EQ(pointColor(QStringLiteral("00ff00")), QColor(0, 255, 0));
}

TEST(PointRules, RenewalCostAndDate)
{
    Point point;
    point.monthlyCost = 2;
    // With no renewal cost set, the monthly cost is charged. Once renewalCost is set, it takes
    // precedence.
    EXPECT_EQ(renewalCost(point), 2);
    point.renewalCost = 3;
    EXPECT_EQ(renewalCost(point), 3);

    const DateTime now = DateTime::fromMillis(1'700'000'000'000, true);
    // Thirty days are 2 592 000 seconds, multiplied by a million to get microseconds.
    const std::int64_t thirtyDays = 2'592'000LL * 1'000'000;
    EXPECT_EQ(renewedUntil(point, now).micros(), now.micros() + thirtyDays); // no expiry
    point.expiresAt = DateTime::fromMicros(now.micros() - 1, true);
    EXPECT_EQ(renewedUntil(point, now).micros(), now.micros() + thirtyDays); // expired: from now
    point.expiresAt = DateTime::fromMicros(now.micros() + 5'000'000, true);
    // A still-valid expiry is extended from itself: 5 s left plus 30 days, so renewing early adds
    // to the remaining time.
    EXPECT_EQ(renewedUntil(point, now).micros(), now.micros() + 5'000'000 + thirtyDays);
}

TEST(PointRules, ExpiryWarningNeedsExpiredStatusAndDays)
{
    Point point;
    point.status = QStringLiteral("expired");
    // The expired status alone is not enough, because daysUntilDeletion must also be set. A day
    // count on an active point shows nothing.
    EXPECT_FALSE(showsExpiryWarning(point));
    point.daysUntilDeletion = 4;
    EXPECT_TRUE(showsExpiryWarning(point));
    point.status = QStringLiteral("active");
    EXPECT_FALSE(showsExpiryWarning(point));
}

TEST(PointRules, ParticipationTable)
{
    struct Case {
        const char *status;
        bool owner, member, participated;
        std::int64_t count, max;
        Participation expected;
    };
    // The precedence, read from the rows: a status other than active, or being the owner, gives
    // None. Otherwise participated beats full, full (count >= max) beats showing the QR, and a
    // non-member is sent to join the chat.
    const Case cases[] = {
        { "active", false, true, true, 10, 10, Participation::AlreadyParticipated }, // participated wins over full
        { "active", false, true, false, 10, 10, Participation::Full }, // equal counts as full
        { "active", false, true, false, 3, 10, Participation::ShowQr },
        { "active", false, false, false, 3, 10, Participation::JoinChat },
        { "active", true, true, false, 3, 10, Participation::None }, // the owner sees no block
        { "upcoming", false, true, false, 3, 10, Participation::None },
        { "cancelled", false, true, false, 3, 10, Participation::None },
    };
    for (const Case &c : cases) {
        Event event;
        event.status = QString::fromLatin1(c.status);
        event.isChatMember = c.member;
        event.hasParticipated = c.participated;
        event.participantsCount = c.count;
        event.maxParticipants = c.max;
        EXPECT_EQ(participationOf(event, c.owner), c.expected) << c.status << c.owner << c.member;
    }
    Event unknown;
    unknown.status = QStringLiteral("cancelled");
    // A cancelled event is not one of the named statuses and falls to Other. The owner may still
    // delete it, while a completed one may not be deleted.
    EXPECT_EQ(eventStatus(unknown), EventStatus::Other);
    EXPECT_TRUE(ownerMayDelete(unknown));
    unknown.status = QStringLiteral("completed");
    EXPECT_FALSE(ownerMayDelete(unknown));
}

TEST(PointRules, EventFieldsAndBank)
{
    // Titles are trimmed before checking, so an all-space title counts as missing. A reward of 0
    // is valid, but an empty reward is not.
    EXPECT_EQ(validateTitle(QStringLiteral("   ")), FieldError::TitleRequired);
    EXPECT_EQ(validateTitle(QStringLiteral(" Coffee ")), FieldError::None);
    EXPECT_EQ(validateReward(QString()), FieldError::RewardInvalid);
    EXPECT_EQ(validateReward(QStringLiteral("0")), FieldError::None);
    struct Max {
        const char *text;
        FieldError error;
    };
    // The maximum must parse to 1..100. Zero, empty and non-numeric text all read as missing, and
    // 101 is over the limit.
    for (const Max &m : { Max { "1", FieldError::None }, Max { "100", FieldError::None },
             Max { "101", FieldError::MaxLimit }, Max { "0", FieldError::MaxRequired },
             Max { "", FieldError::MaxRequired }, Max { "x", FieldError::MaxRequired } })
        EXPECT_EQ(validateMaxParticipants(QString::fromLatin1(m.text)), m.error) << m.text;

    // The bank is reward times maximum: 5 × 20 = 100. An empty maximum gives 0, and the preview is
    // hidden when the total is 0.
    EXPECT_EQ(totalBank(QStringLiteral("5"), QStringLiteral("20")), 100);
    EXPECT_EQ(totalBank(QStringLiteral("0"), QStringLiteral("10")), 0);
    EXPECT_EQ(totalBank(QStringLiteral("5"), QString()), 0);
    EXPECT_FALSE(showsBankPreview(QStringLiteral("0"), QStringLiteral("10")));
    EXPECT_TRUE(showsBankPreview(QStringLiteral("5"), QStringLiteral("20")));
    // Twenty digits exceed the 64-bit range (about 9.2e18), so readInteger returns nothing rather
    // than a wrapped value.
    EXPECT_FALSE(readInteger(QStringLiteral("99999999999999999999")).has_value());
}

TEST(PointRules, EventDates)
{
    const DateTime now = DateTime::fromMillis(1'700'000'000'000, false);
    // One minute is 60 000 000 microseconds; `at` gives an instant that many minutes from now.
    const auto at
        = [&](std::int64_t minutes) { return DateTime::fromMicros(now.micros() + minutes * 60'000'000, false); };
    EXPECT_EQ(checkEventDates(std::nullopt, at(60), now), DateProblem::Missing);
    EXPECT_EQ(checkEventDates(at(60), at(30), now), DateProblem::EndBeforeStart);
    // The start is before the end here, but the end at -1 minute already lies behind now.
    EXPECT_EQ(checkEventDates(at(-120), at(-1), now), DateProblem::EndInPast);
    EXPECT_EQ(checkEventDates(at(60), at(60), now), DateProblem::None); // equal ends pass
    EXPECT_EQ(checkEventDates(at(-60), at(60), now), DateProblem::None); // a past start is fine

    // A new start after the chosen end moves the end to an hour after it; an earlier one keeps it.
    EXPECT_EQ(endAfterNewStart(at(120), at(60))->micros(), at(180).micros());
    EXPECT_EQ(endAfterNewStart(at(30), at(60))->micros(), at(60).micros());
    // With no end chosen, the end is three hours after the start: 120 + 180 = 300 minutes.
    EXPECT_EQ(initialEnd(at(120), std::nullopt, now).micros(), at(300).micros());
    // With no start chosen, the start is one hour from now.
    EXPECT_EQ(initialStart(std::nullopt, now).micros(), at(60).micros());
}

TEST(QrCountdown, SecondsLeftWithClockSkewFloor)
{
    const DateTime fetched = DateTime::fromMillis(1'700'000'000'000, true);
    const auto after = [&](double seconds) {
        return DateTime::fromMicros(fetched.micros() + std::int64_t(seconds * 1'000'000), true);
    };
    struct Case {
        double expiresIn; // seconds after the fetch
        double now; // seconds after the fetch
        int left;
    };
    // The rows imply a deadline: expiresAt if it lies after the fetch, otherwise the fetch plus 15
    // s. The seconds left are the deadline minus now, truncated and kept within 0..60. For
    // example, (-30, 14.2) gives 15 - 14.2 = 0.8, which truncates to 0. And (5, 0) gives 5,
    // because the 15 s floor applies only to a token already expired at the fetch.
    const Case cases[] = {
        { 90, 0, 60 }, // clamped to 60
        { 90, 29.5, 60 }, // 60.5 left: cut toward zero
        { 90, 31, 59 },
        { 90, 80, 10 },
        { 90, 90, 0 },
        { 90, 200, 0 },
        { -30, 0, 15 }, // expired on arrival (or a clock ahead): the minimum keeps it up
        { -30, 14.2, 0 },
        { 0, 0, 15 }, // expiring as it arrives counts as expired
        { 5, 0, 5 }, // a short-lived token goes at its own expiry, not after the minimum
        { 5, 4.5, 0 },
        { 5, 5, 0 },
        { 14, 1, 13 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(qrcountdown::secondsLeft(after(c.expiresIn), fetched, after(c.now)), c.left)
            << c.expiresIn << " " << c.now;
}

TEST(QrCountdown, ActivationFrames)
{
    using nlohmann::json;
    struct Case {
        json frame;
        std::optional<std::int64_t> reward;
    };
    // A frame counts only if its type is qr_activated, it has a data object, and its event_id
    // equals the watched 42, as a number or as all-digit text. The reward is truncated (2.9 gives
    // 2) and is 0 when absent. A non-object frame such as an array yields nothing.
    const Case cases[] = {
        { { { "type", "qr_activated" }, { "data", { { "event_id", "42" }, { "reward", 2.9 } } } }, 2 },
        { { { "type", "qr_activated" }, { "data", { { "event_id", 42 } } } }, 0 },
        { { { "type", "qr_activated" }, { "data", { { "event_id", 43 }, { "reward", 5 } } } }, std::nullopt },
        { { { "type", "qr_activated" }, { "data", { { "event_id", "42abc" }, { "reward", 5 } } } }, std::nullopt },
        { { { "type", "qr_activated" } }, std::nullopt },
        { { { "type", "new_message" }, { "data", { { "event_id", 42 } } } }, std::nullopt },
        { json::array(), std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(qrcountdown::activationReward(c.frame, 42), c.reward) << c.frame.dump();
}

} // namespace
} // namespace moxil
