// Italian texts as the catalogue gives them, formatted through the accessors.
#include "generated/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <functional>

using namespace moxil;

// Each case pairs a key for failure output, an accessor lambda with any arguments it needs, and
// the exact UTF-8 text.
TEST(ItalianTranslation, GivenTextsAreExact)
{
    struct Case {
        const char *key;
        std::function<QString(const AppLocalizations &)> text;
        const char *expected;
    };
    // tolvensLabel yields "tolven" without the English -s, and coinsCount(1500) shows the amount
    // unchanged, with no thousands separator. Guillemets around names carry no-break spaces
    // inside, while the apostrophe in "L'attacco" stays plain.
    const std::vector<Case> cases = {
        {"tolvensLabel", [](const auto &l) { return l.tolvensLabel(); }, "tolven"},
        {"hoursLabel", [](const auto &l) { return l.hoursLabel(); }, "Ore: "},
        {"insufficientFundsTitle", [](const auto &l) { return l.insufficientFundsTitle(); }, "Tolven esauriti"},
        {"notifReputationIncreased", [](const auto &l) { return l.notifReputationIncreased(); },
         "\u2b06\ufe0f Reputazione aumentata"},
        {"pointUsernameHint", [](const auto &l) { return l.pointUsernameHint(); },
         "Lettere, numeri, trattino basso (3–30 caratteri)"},
        {"chatNameTooLong", [](const auto &l) { return l.chatNameTooLong(); },
         "Il nome deve contenere meno di 30 caratteri"},
        {"coinsCount", [](const auto &l) { return l.coinsCount(1500); }, "1500 Tolven"},
        {"daysUntilDate", [](const auto &l) { return l.daysUntilDate(QStringLiteral("03.04.2026")); },
         "fino al 03.04.2026"},
        {"notifBodySquareDefended",
         [](const auto &l) { return l.notifBodySquareDefended(QStringLiteral("Lupo"), QStringLiteral("Trastevere")); },
         "L'attacco di «\u00a0Lupo\u00a0» è stato respinto nella chat «\u00a0Trastevere\u00a0»"},
        {"unblockConfirm", [](const auto &l) { return l.unblockConfirm(QStringLiteral("Giulia")); }, "Sbloccare Giulia?"},
    };
    // Loaded once with "it"; every case reads the same const catalogue.
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("it"));
    // Non-fatal checks report every mismatching key in one run.
    for (const Case &c : cases)
        EXPECT_EQ(c.text(l10n), QString::fromUtf8(c.expected)) << c.key;
}

TEST(ItalianTranslation, MembersCountPluralForms)
{
    // Each case pairs a count with the full expected text, number included, so both the chosen
    // form and the inserted number are checked.
    struct Case {
        qint64 count;
        const char *expected;
    };
    // A million falls in "many", which reads like "other".
    const std::vector<Case> cases = {{0, "0 membri"},  {1, "1 membro"},   {2, "2 membri"},
                                     {5, "5 membri"},  {21, "21 membri"}, {1000000, "1000000 membri"}};
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("it"));
    // The count streamed after the check identifies a failure; only 1 should take the singular
    // "membro".
    for (const Case &c : cases)
        EXPECT_EQ(l10n.membersCount(c.count), QString::fromUtf8(c.expected)) << c.count;
}
