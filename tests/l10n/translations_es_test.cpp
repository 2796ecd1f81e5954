// Spanish texts as the catalogue gives them, formatted through the accessors.
#include "generated/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <functional>

using namespace moxil;

TEST(SpanishTranslation, GivenTextsAreExact)
{
    struct Case {
        const char *key;
        std::function<QString(const AppLocalizations &)> text;
        const char *expected;
    };
    const std::vector<Case> cases = {
        {"addSquareCost", [](const auto &l) { return l.addSquareCost(); }, "Costo: 1 Tolven"},
        {"tolvensLabel", [](const auto &l) { return l.tolvensLabel(); }, "tolvens"},
        // Both name the (feminine) "duración" of the messages.
        {"ttlInfinite", [](const auto &l) { return l.ttlInfinite(); }, "Ilimitada"},
        {"messageLifetimeInfinite", [](const auto &l) { return l.messageLifetimeInfinite(); },
         "Ilimitada — los mensajes nunca caducan en el servidor"},
        {"hoursLabel", [](const auto &l) { return l.hoursLabel(); }, "Horas: "},
        {"forgotPassword", [](const auto &l) { return l.forgotPassword(); }, "¿Olvidaste tu contraseña?"},
        {"notifReputationIncreased", [](const auto &l) { return l.notifReputationIncreased(); },
         "\u2b06\ufe0f Reputación aumentada"},
        {"notifSquareDefended", [](const auto &l) { return l.notifSquareDefended(); }, "\U0001f6e1 Ataque repelido"},
        // "guion" without the accent the given text had.
        {"pointUsernameHint", [](const auto &l) { return l.pointUsernameHint(); },
         "Letras, dígitos, guion bajo (3-30 caracteres)"},
        // The name keeps its own guillemets inside the template's straight quotes.
        {"checkinJoinChatMessage", [](const auto &l) { return l.checkinJoinChatMessage(QStringLiteral("Café «Sol»")); },
         "No eres miembro de \"Café «Sol»\". Únete para hacer check-in aquí."},
        {"notifBodyDailyCheckinCount",
         [](const auto &l) { return l.notifBodyDailyCheckinCount(QStringLiteral("Plaza"), 1234); },
         "Ayer «Plaza» tuvo 1234 check-in(s)"},
    };
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("es"));
    for (const Case &c : cases)
        EXPECT_EQ(c.text(l10n), QString::fromUtf8(c.expected)) << c.key;
}

TEST(SpanishTranslation, MembersCountPluralForms)
{
    struct Case {
        qint64 count;
        const char *expected;
    };
    // A million falls in CLDR's "many", which has no form of its own and takes the other one.
    const std::vector<Case> cases = {{0, "0 miembros"}, {1, "1 miembro"},   {2, "2 miembros"},
                                     {5, "5 miembros"}, {21, "21 miembros"}, {1000000, "1000000 miembros"}};
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("es"));
    for (const Case &c : cases)
        EXPECT_EQ(l10n.membersCount(c.count), QString::fromUtf8(c.expected)) << c.count;
}
