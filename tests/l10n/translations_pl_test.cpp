// Polish texts as the catalogue gives them, formatted through the accessors.
#include "generated/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <functional>

using namespace moxil;

// Compares each Polish accessor result with its exact text. The key is reported when a comparison
// fails.
TEST(PolishTranslation, GivenTextsAreExact)
{
    struct Case {
        const char *key;
        std::function<QString(const AppLocalizations &)> text;
        const char *expected;
    };
    // checkinJoinChatMessage quotes the name with straight double quotes, while
    // notifBodySquareDefended uses guillemets with no extra characters. Both must match character
    // for character.
    const std::vector<Case> cases = {
        {"hoursLabel", [](const auto &l) { return l.hoursLabel(); }, "Godziny: "},
        {"tolvensBalance", [](const auto &l) { return l.tolvensBalance(); }, "Saldo Tolvenów"},
        {"notifReputationIncreased", [](const auto &l) { return l.notifReputationIncreased(); },
         "\u2b06\ufe0f Reputacja wzrosła"},
        {"notifSquareDefended", [](const auto &l) { return l.notifSquareDefended(); }, "\U0001F6E1 Atak odparty"},
        {"chatNameTooLong", [](const auto &l) { return l.chatNameTooLong(); }, "Nazwa musi mieć mniej niż 30 znaków"},
        {"pointCostBreakdown", [](const auto &l) { return l.pointCostBreakdown(2, 3, 1); },
         "Poziom pola: 2 + Opłata: 3 + Dodatkowe pola: 1"},
        {"eventRewardBadge", [](const auto &l) { return l.eventRewardBadge(50); }, "Nagroda: 50 \U0001F315"},
        {"checkinJoinChatMessage", [](const auto &l) { return l.checkinJoinChatMessage(QStringLiteral("Rynek")); },
         "Nie jesteś członkiem \"Rynek\". Dołącz, aby się tu zameldować."},
        {"notifBodySquareDefended",
         [](const auto &l) { return l.notifBodySquareDefended(QStringLiteral("Ala"), QStringLiteral("Rynek")); },
         "Atak od «Ala» odparty w czacie «Rynek»"},
    };
    // Loads the "pl" catalogue once for all the cases.
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("pl"));
    for (const Case &c : cases)
        EXPECT_EQ(c.text(l10n), QString::fromUtf8(c.expected)) << c.key;
}

TEST(PolishTranslation, MembersCountPluralForms)
{
    // one: 1; few: 2-4 except 12-14 at the end; many: every other whole count. Few and many read alike.
    struct Case {
        qint64 count;
        const char *expected;
    };
    // The rows reach each branch of the rule. 1 is one. 2 and 22 end in 2 but not in 12, so they
    // are few. 12 and 112 end in 12, so they are many, as are 0, 5 and 21. Only 1 reads
    // differently from the rest.
    const std::vector<Case> cases = {{0, "0 członków"},   {1, "1 członek"},    {2, "2 członków"},
                                     {5, "5 członków"},   {12, "12 członków"}, {21, "21 członków"},
                                     {22, "22 członków"}, {112, "112 członków"}};
    // Loads the catalogue separately for this test, so the two tests share no state.
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("pl"));
    for (const Case &c : cases)
        EXPECT_EQ(l10n.membersCount(c.count), QString::fromUtf8(c.expected)) << c.count;
}
