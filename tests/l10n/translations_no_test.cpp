// Norwegian texts as the catalogue gives them, formatted through the accessors.
#include "generated/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <functional>

using namespace moxil;

// Compares each Norwegian accessor result with its full expected text, keyed for the failure
// message.
TEST(NorwegianTranslation, GivenTextsAreExact)
{
    struct Case {
        const char *key;
        std::function<QString(const AppLocalizations &)> text;
        const char *expected;
    };
    // reasonText given an empty string leaves only the label and its trailing space.
    // attackTerritoryQuestion joins the suffix "s" straight onto the name, as in "Grünerløkkas".
    // In notifBodySquareDefended the first argument is the attacker and the second is the chat,
    // and the suffix follows the closing guillemet.
    const std::vector<Case> cases = {
        {"hoursLabel", [](const auto &l) { return l.hoursLabel(); }, "Timer: "},
        {"monthAbbOct", [](const auto &l) { return l.monthAbbOct(); }, "Okt"},
        {"notifSquareAttack", [](const auto &l) { return l.notifSquareAttack(); }, "\u2694\ufe0f Territorialangrep"},
        {"notifSquareDefended", [](const auto &l) { return l.notifSquareDefended(); }, "\U0001F6E1 Angrep avverget"},
        {"chatNameTooLong", [](const auto &l) { return l.chatNameTooLong(); }, "Navn må inneholde færre enn 30 tegn"},
        {"reasonText", [](const auto &l) { return l.reasonText(QString()); }, "Årsak: "},
        {"attackTerritoryQuestion", [](const auto &l) { return l.attackTerritoryQuestion(QStringLiteral("Grünerløkka")); },
         "Angripe Grünerløkkas territorium?"},
        {"notifBodySquareDefended",
         [](const auto &l) { return l.notifBodySquareDefended(QStringLiteral("Nord"), QStringLiteral("Sentrum")); },
         "«\u00a0Nord\u00a0»s angrep ble avverget i chat «\u00a0Sentrum\u00a0»"},
        {"pointMonthlyCost", [](const auto &l) { return l.pointMonthlyCost(7); }, "Kostnad: 7 tolven/måned"},
    };
    // Loads the "no" catalogue once for every case.
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("no"));
    for (const Case &c : cases)
        EXPECT_EQ(c.text(l10n), QString::fromUtf8(c.expected)) << c.key;
}

// Only a count of 1 gives "medlem". The counts 0, 2, 5 and 21 give "medlemmer".
TEST(NorwegianTranslation, MembersCountPluralForms)
{
    struct Case {
        qint64 count;
        const char *expected;
    };
    const std::vector<Case> cases = {
        {0, "0 medlemmer"}, {1, "1 medlem"}, {2, "2 medlemmer"}, {5, "5 medlemmer"}, {21, "21 medlemmer"}};
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("no"));
    for (const Case &c : cases)
        EXPECT_EQ(l10n.membersCount(c.count), QString::fromUtf8(c.expected)) << c.count;
}
