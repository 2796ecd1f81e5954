// Finnish texts as the catalogue gives them, formatted through the accessors.
#include "generated/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <functional>

using namespace moxil;

// Each case names its key for failure output, calls the accessor through a lambda, and gives the
// exact UTF-8 text.
TEST(FinnishTranslation, GivenTextsAreExact)
{
    struct Case {
        const char *key;
        std::function<QString(const AppLocalizations &)> text;
        const char *expected;
    };
    // March gives "Maa" and November "Mar"; pinning both catches the two abbreviations being
    // swapped. "Väri:" has no trailing space, while "Tunnit: " keeps one.
    const std::vector<Case> cases = {
        {"hoursLabel", [](const auto &l) { return l.hoursLabel(); }, "Tunnit: "},
        {"colorLabel", [](const auto &l) { return l.colorLabel(); }, "Väri:"},
        {"monthAbbMar", [](const auto &l) { return l.monthAbbMar(); }, "Maa"},
        {"monthAbbNov", [](const auto &l) { return l.monthAbbNov(); }, "Mar"},
        {"notifSquareAttack", [](const auto &l) { return l.notifSquareAttack(); }, "\u2694\ufe0f Aluehyökkäys"},
        {"pointUsernameHint", [](const auto &l) { return l.pointUsernameHint(); },
         "Kirjaimet, numerot, alaviiva (3–30 merkkiä)"},
        {"chatNameTooLong", [](const auto &l) { return l.chatNameTooLong(); }, "Nimen on oltava alle 30 merkkiä"},
        // Not a plural: one form serves every count.
        {"coinsCount", [](const auto &l) { return l.coinsCount(1); }, "1 Tolven"},
        {"checkinCountLabel", [](const auto &l) { return l.checkinCountLabel(5); }, "5 kirjautumista"},
        // The argument goes in unchanged, without a Finnish ending.
        {"deleteAllMessagesConfirm", [](const auto &l) { return l.deleteAllMessagesConfirm(QStringLiteral("liisa")); },
         "Poistetaanko kaikki liisa viestit tässä chatissa?"},
        {"notifBodySquareDefended",
         [](const auto &l) { return l.notifBodySquareDefended(QStringLiteral("Kallio"), QStringLiteral("Sörnäinen")); },
         "Hyökkäys «Kallio» torjuttu chatissa «Sörnäinen»"},
        {"checkinJoinChatMessage", [](const auto &l) { return l.checkinJoinChatMessage(QStringLiteral("Kallio")); },
         "Et ole jäsen chatissa \"Kallio\". Liity kirjautuaksesi tänne."},
    };
    // Loaded once with the code "fi" and shared by every case.
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("fi"));
    // Non-fatal checks let the loop report every failing key in one run.
    for (const Case &c : cases)
        EXPECT_EQ(c.text(l10n), QString::fromUtf8(c.expected)) << c.key;
}

TEST(FinnishTranslation, MembersCountPluralForms)
{
    // category records the plural category each count should fall in. It appears only in a failure
    // message and takes no part in the check.
    struct Case {
        qint64 count;
        const char *category;
        const char *expected;
    };
    // 0, 2, 5 and 21 take the partitive "jäsentä"; 21 checks that a trailing 1 does not select the
    // singular.
    const std::vector<Case> cases = {
        {0, "other", "0 jäsentä"}, {1, "one", "1 jäsen"},       {2, "other", "2 jäsentä"},
        {5, "other", "5 jäsentä"}, {21, "other", "21 jäsentä"},
    };
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("fi"));
    // A failure prints, for example, "21 (other)": the count followed by its category.
    for (const Case &c : cases)
        EXPECT_EQ(l10n.membersCount(c.count), QString::fromUtf8(c.expected)) << c.count << " (" << c.category << ")";
}
