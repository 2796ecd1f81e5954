// Dutch texts as the catalogue gives them, formatted through the accessors.
#include "generated/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <functional>

using namespace moxil;

// Each case names its key, calls the accessor through a lambda and compares the whole text,
// including any trailing space.
TEST(DutchTranslation, GivenTextsAreExact)
{
    struct Case {
        const char *key;
        std::function<QString(const AppLocalizations &)> text;
        const char *expected;
    };
    // addSquareCost takes no argument yet must read exactly like attackCost(1), so a change to
    // either entry shows here. notifBodyDailyCheckinCount takes the name first and the count
    // second, and the escaped characters next to the name inside the guillemets must match
    // exactly.
    const std::vector<Case> cases = {
        {"hoursLabel", [](const auto &l) { return l.hoursLabel(); }, "Uren: "},
        {"addSquareCost", [](const auto &l) { return l.addSquareCost(); }, "Kosten: 1 Tolven"},
        {"attackCost", [](const auto &l) { return l.attackCost(1); }, "Kosten: 1 Tolven"},
        {"notifSquareAttack", [](const auto &l) { return l.notifSquareAttack(); }, "\u2694\ufe0f Gebiedsaanval"},
        {"chatNameTooLong", [](const auto &l) { return l.chatNameTooLong(); },
         "Naam moet minder dan 30 tekens bevatten"},
        {"notifBodyDailyCheckinCount",
         [](const auto &l) { return l.notifBodyDailyCheckinCount(QStringLiteral("Cafe"), 3); },
         "Gisteren had «\u00a0Cafe\u00a0» 3 incheck(s)"},
        {"checkinDailyUsage", [](const auto &l) { return l.checkinDailyUsage(2, 5); }, "2 van 5 gratis inchecks gebruikt"},
        {"pointCostBreakdown", [](const auto &l) { return l.pointCostBreakdown(2, 3, 1); },
         "Gebiedsniveau: 2 + Kosten: 3 + Extra velden: 1"},
        {"eventRewardBadge", [](const auto &l) { return l.eventRewardBadge(25); }, "Beloning: 25 \U0001F315"},
    };
    // Loads the "nl" catalogue once for all the cases.
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("nl"));
    for (const Case &c : cases)
        EXPECT_EQ(c.text(l10n), QString::fromUtf8(c.expected)) << c.key;
}

// Only 1 takes the singular "lid". The counts 0, 2, 5 and 21 all take "leden", so 0 counts as
// plural here.
TEST(DutchTranslation, MembersCountPluralForms)
{
    struct Case {
        qint64 count;
        const char *expected;
    };
    const std::vector<Case> cases = {
        {0, "0 leden"}, {1, "1 lid"}, {2, "2 leden"}, {5, "5 leden"}, {21, "21 leden"}};
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("nl"));
    // The count is streamed into the failure message so that a failing row can be found.
    for (const Case &c : cases)
        EXPECT_EQ(l10n.membersCount(c.count), QString::fromUtf8(c.expected)) << c.count;
    // The short member count uses another word.
    EXPECT_EQ(l10n.memberCountShort(3), QStringLiteral("3 personen"));
}
