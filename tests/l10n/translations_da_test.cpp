// Danish texts as the catalogue gives them, formatted through the accessors.
#include "generated/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <functional>

using namespace moxil;

// Each case pairs a catalogue key, a lambda calling its accessor, and the exact expected UTF-8
// text; the key only labels a failure.
TEST(DanishTranslation, GivenTextsAreExact)
{
    // std::function lets accessors with and without arguments share one table, since each lambda
    // binds its own arguments.
    struct Case {
        const char *key;
        std::function<QString(const AppLocalizations &)> text;
        const char *expected;
    };
    // "Nørrebros" checks that the genitive -s is joined straight to the inserted name, and 12345
    // checks that amounts come out without grouping.
    const std::vector<Case> cases = {
        {"hoursLabel", [](const auto &l) { return l.hoursLabel(); }, "Timer: "},
        {"tolvensLabel", [](const auto &l) { return l.tolvensLabel(); }, "tolvens"},
        {"notifReputationIncreased", [](const auto &l) { return l.notifReputationIncreased(); },
         "\u2b06\ufe0f Omdømme steget"},
        {"notifSquareDefended", [](const auto &l) { return l.notifSquareDefended(); }, "\U0001f6e1 Angreb afværget"},
        {"monthMarch", [](const auto &l) { return l.monthMarch(); }, "Marts"},
        {"logoutConfirmMessage", [](const auto &l) { return l.logoutConfirmMessage(); },
         "Er du sikker på, at du vil logge ud?"},
        {"chatNameTooLong", [](const auto &l) { return l.chatNameTooLong(); }, "Navn skal indeholde færre end 30 tegn"},
        {"attackTerritoryQuestion", [](const auto &l) { return l.attackTerritoryQuestion(QStringLiteral("Nørrebro")); },
         "Angrib Nørrebros territorium?"},
        {"notifBodySquareDefended",
         [](const auto &l) { return l.notifBodySquareDefended(QStringLiteral("Ulv"), QStringLiteral("Vesterbro")); },
         "«\u00a0Ulv\u00a0»s angreb blev afværget i chat «\u00a0Vesterbro\u00a0»"},
        {"eventBankPreview", [](const auto &l) { return l.eventBankPreview(12345); },
         "Begivenhedsbank: i alt 12345 tolvens trækkes"},
    };
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("da"));
    // EXPECT_EQ keeps looping after a mismatch, so one run reports every wrong key.
    for (const Case &c : cases)
        EXPECT_EQ(c.text(l10n), QString::fromUtf8(c.expected)) << c.key;
}

TEST(DanishTranslation, MembersCountPluralForms)
{
    struct Case {
        qint64 count;
        const char *expected;
    };
    // Only 1 takes the singular "medlem"; 0 and 21 check that neither zero nor a trailing 1 counts
    // as one.
    const std::vector<Case> cases = {
        {0, "0 medlemmer"}, {1, "1 medlem"}, {2, "2 medlemmer"}, {5, "5 medlemmer"}, {21, "21 medlemmer"}};
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("da"));
    // The count streamed after the check names the failing case.
    for (const Case &c : cases)
        EXPECT_EQ(l10n.membersCount(c.count), QString::fromUtf8(c.expected)) << c.count;
}
