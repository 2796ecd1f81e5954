// Greek texts as the catalogue gives them, formatted through the accessors. Greek writes its question mark
// with ";" (U+003B) and "ΟΚ" with the capitals Omicron and Kappa.
#include "generated/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <functional>

using namespace moxil;

// The comparison is by code point, so a tonos on the wrong vowel or a Latin look-alike letter
// fails even when the text looks right on screen.
TEST(GreekTranslation, GivenTextsAreExact)
{
    struct Case {
        const char *key;
        std::function<QString(const AppLocalizations &)> text;
        const char *expected;
    };
    // "ok" is spelled in escapes because Omicron and Kappa look like Latin O and K in source.
    // pointCostBreakdown(3, 2, 1) checks that the three numbers fill their slots in argument
    // order.
    const std::vector<Case> cases = {
        {"ok", [](const auto &l) { return l.ok(); }, "\u039f\u039a"},
        {"forgotPassword", [](const auto &l) { return l.forgotPassword(); }, "Ξεχάσατε τον κωδικό;"},
        {"notifSquareDefended", [](const auto &l) { return l.notifSquareDefended(); },
         "\U0001f6e1 Η επίθεση αποκρούστηκε"},
        // Corrected: "Allow" had become the noun for committee, and two accents were wrong.
        {"allowMessages", [](const auto &l) { return l.allowMessages(); }, "Να επιτρέπεται η αποστολή μηνυμάτων"},
        {"unblockSuccess", [](const auto &l) { return l.unblockSuccess(); }, "Ο αποκλεισμός άρθηκε"},
        {"eventQRActivatedFree", [](const auto &l) { return l.eventQRActivatedFree(); }, "Καταχωρηθήκατε επιτυχώς"},
        {"unblockConfirm", [](const auto &l) { return l.unblockConfirm(QStringLiteral("nikos")); },
         "Άρση αποκλεισμού του nikos;"},
        {"pointCostBreakdown", [](const auto &l) { return l.pointCostBreakdown(3, 2, 1); },
         "Επίπεδο περιοχής: 3 + Τέλος: 2 + Επιπλέον πεδία: 1"},
    };
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("el"));
    for (const Case &c : cases)
        EXPECT_EQ(c.text(l10n), QString::fromUtf8(c.expected)) << c.key;
    // This second, explicit check gives its own message when ok() returns the Latin "OK", which
    // the exact comparison above would report only as a bare mismatch.
    EXPECT_NE(l10n.ok(), QStringLiteral("OK")) << "Latin letters instead of Greek";
}

TEST(GreekTranslation, MembersCountPluralForms)
{
    struct Case {
        qint64 count;
        const char *expected;
    };
    // Only 1 takes the singular "μέλος"; every other count, zero and 21 included, takes "μέλη".
    const std::vector<Case> cases = {
        {0, "0 μέλη"}, {1, "1 μέλος"}, {2, "2 μέλη"}, {5, "5 μέλη"}, {21, "21 μέλη"}};
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("el"));
    for (const Case &c : cases)
        EXPECT_EQ(l10n.membersCount(c.count), QString::fromUtf8(c.expected)) << c.count;
}
