// Malay texts as the catalogue gives them, formatted through the accessors.
#include "generated/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <functional>

using namespace moxil;

// Uses the same pattern as the other accessor tests: a key for the failure message, an accessor
// call and the exact expected text.
TEST(MalayTranslation, GivenTextsAreExact)
{
    struct Case {
        const char *key;
        std::function<QString(const AppLocalizations &)> text;
        const char *expected;
    };
    // The trailing space of hoursLabel is part of the expected text. pointMonthlyCost(1000) shows
    // the amount with no digit grouping, as "1000".
    const std::vector<Case> cases = {
        { "tolvensLabel", [](const auto &l) { return l.tolvensLabel(); }, "tolvens" },
        { "hoursLabel", [](const auto &l) { return l.hoursLabel(); }, "Jam: " },
        { "notifSquareAttack", [](const auto &l) { return l.notifSquareAttack(); }, "\u2694\ufe0f Serangan wilayah" },
        { "pointUsernameHint", [](const auto &l) { return l.pointUsernameHint(); },
            "Huruf, nombor, garis bawah (3–30 aksara)" },
        { "chatNameTooLong", [](const auto &l) { return l.chatNameTooLong(); },
            "Nama mestilah kurang daripada 30 aksara" },
        { "pointMonthlyCost", [](const auto &l) { return l.pointMonthlyCost(1000); }, "Kos: 1000 tolven/bulan" },
        { "checkinDailyUsage", [](const auto &l) { return l.checkinDailyUsage(2, 3); },
            "2 daripada 3 check-in percuma digunakan" },
        // Without an end of ban the text ends with its last piece, blank included.
        { "notifBodyTempBanned", [](const auto &l) { return l.notifBodyTempBanned(QStringLiteral("Kiez"), QString()); },
            "Anda disekat sementara dalam chat «Kiez» hingga " },
    };
    // Loads the "ms" catalogue once for every case in the table.
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("ms"));
    for (const Case &c : cases)
        EXPECT_EQ(c.text(l10n), QString::fromUtf8(c.expected)) << c.key;
}

// In Malay the singular and plural read alike, so 1 matches "1 ahli" exactly like 0 or 21. The row
// for 1000 also confirms that no grouping separator is added.
TEST(MalayTranslation, MembersCountHasOneFormForEveryCount)
{
    struct Case {
        qint64 count;
        const char *expected;
    };
    const std::vector<Case> cases = { { 0, "0 ahli" }, { 1, "1 ahli" }, { 2, "2 ahli" }, { 5, "5 ahli" },
        { 21, "21 ahli" }, { 1000, "1000 ahli" } };
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("ms"));
    for (const Case &c : cases)
        EXPECT_EQ(l10n.membersCount(c.count), QString::fromUtf8(c.expected)) << c.count;
}
