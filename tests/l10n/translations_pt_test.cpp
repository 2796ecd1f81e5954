// Portuguese texts as the catalogue gives them, formatted through the accessors.
#include "generated/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <functional>

using namespace moxil;

// Checks the Portuguese accessors against exact texts, including the trailing space of hoursLabel.
TEST(PortugueseTranslation, GivenTextsAreExact)
{
    struct Case {
        const char *key;
        std::function<QString(const AppLocalizations &)> text;
        const char *expected;
    };
    // eventRewardBadge(12345) shows the number with no grouping separator. checkinJoinChatMessage
    // quotes with straight double quotes, and notifBodySquareDefended uses guillemets.
    const std::vector<Case> cases = {
        {"hoursLabel", [](const auto &l) { return l.hoursLabel(); }, "Horas: "},
        {"notifSquareAttack", [](const auto &l) { return l.notifSquareAttack(); },
         "\u2694\ufe0f Ataque ao território"},
        {"notifSquareDefended", [](const auto &l) { return l.notifSquareDefended(); }, "\U0001F6E1 Ataque repelido"},
        {"pointUsernameHint", [](const auto &l) { return l.pointUsernameHint(); },
         "Letras, dígitos, sublinhado (3–30 caracteres)"},
        {"chatNameTooLong", [](const auto &l) { return l.chatNameTooLong(); },
         "O nome deve ter menos de 30 caracteres"},
        {"checkinJoinChatMessage", [](const auto &l) { return l.checkinJoinChatMessage(QStringLiteral("Centro")); },
         "Você não é membro de \"Centro\". Entre para fazer check-in aqui."},
        {"notifBodySquareDefended",
         [](const auto &l) { return l.notifBodySquareDefended(QStringLiteral("Norte"), QStringLiteral("Sul")); },
         "Ataque de «Norte» repelido no chat «Sul»"},
        {"eventRewardBadge", [](const auto &l) { return l.eventRewardBadge(12345); }, "Recompensa: 12345 \U0001F315"},
    };
    // Loads the "pt" catalogue once for every case.
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("pt"));
    for (const Case &c : cases)
        EXPECT_EQ(c.text(l10n), QString::fromUtf8(c.expected)) << c.key;
}

TEST(PortugueseTranslation, MembersCountPluralForms)
{
    // 0 falls in "one" in Portuguese; a million falls in "many", which reads like "other".
    struct Case {
        qint64 count;
        const char *expected;
    };
    // Tracing the rows: 0 and 1 fall in "one" and give "membro". 2, 5 and 21 are other and give
    // "membros". 1000000 is many but reads the same, again with no grouping.
    const std::vector<Case> cases = {{0, "0 membro"},  {1, "1 membro"},   {2, "2 membros"},
                                     {5, "5 membros"}, {21, "21 membros"}, {1000000, "1000000 membros"}};
    // Loads the catalogue separately for the plural test.
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("pt"));
    for (const Case &c : cases)
        EXPECT_EQ(l10n.membersCount(c.count), QString::fromUtf8(c.expected)) << c.count;
}
