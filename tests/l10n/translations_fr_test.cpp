// French texts as the catalogue gives them, formatted through the accessors.
#include "generated/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <functional>

using namespace moxil;

TEST(FrenchTranslation, GivenTextsAreExact)
{
    struct Case {
        const char *key;
        std::function<QString(const AppLocalizations &)> text;
        const char *expected;
    };
    const std::vector<Case> cases = {
        // Plain spaces (never no-break ones) before colons and question marks and inside guillemets; a name
        // quoted in guillemets is shown joined to them by no-break spaces.
        {"hoursLabel", [](const auto &l) { return l.hoursLabel(); }, "Heures : "},
        {"addSquareCost", [](const auto &l) { return l.addSquareCost(); }, "Coût : 1 Tolven"},
        {"notifSquareAttack", [](const auto &l) { return l.notifSquareAttack(); }, "\u2694\ufe0f Attaque de territoire"},
        {"eventTitleHint", [](const auto &l) { return l.eventTitleHint(); },
         "Ex. : Café du matin gratuit pour les check-ins"},
        {"dayTue", [](const auto &l) { return l.dayTue(); }, "Mar"},
        {"chatNameTooLong", [](const auto &l) { return l.chatNameTooLong(); },
         "Le nom doit contenir moins de 30 caractères"},
        {"unblockConfirm", [](const auto &l) { return l.unblockConfirm(QStringLiteral("Léa")); }, "Débloquer Léa ?"},
        {"notifBodyReplyInChat",
         [](const auto &l) { return l.notifBodyReplyInChat(QStringLiteral("Léa"), QStringLiteral("Montmartre")); },
         "Léa vous a répondu dans le chat «\u00a0Montmartre\u00a0»"},
        // An apostrophe right before an argument stays a plain apostrophe.
        {"pointUsernameUntil", [](const auto &l) { return l.pointUsernameUntil(QStringLiteral("01.02.2026")); },
         "Jusqu'au 01.02.2026"},
        {"notifBodyTempBanned", [](const auto &l) { return l.notifBodyTempBanned(QStringLiteral("Montmartre"), {}); },
         "Vous avez été temporairement bloqué dans le chat «\u00a0Montmartre\u00a0» jusqu'au "},
    };
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("fr"));
    for (const Case &c : cases)
        EXPECT_EQ(c.text(l10n), QString::fromUtf8(c.expected)) << c.key;
}

TEST(FrenchTranslation, MembersCountPluralForms)
{
    struct Case {
        qint64 count;
        const char *expected;
    };
    // French counts 0 with 1; a million falls in "many", which reads like "other".
    const std::vector<Case> cases = {{0, "0 membre"},   {1, "1 membre"},   {2, "2 membres"},
                                     {5, "5 membres"},  {21, "21 membres"}, {1000000, "1000000 membres"}};
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("fr"));
    for (const Case &c : cases)
        EXPECT_EQ(l10n.membersCount(c.count), QString::fromUtf8(c.expected)) << c.count;
}
