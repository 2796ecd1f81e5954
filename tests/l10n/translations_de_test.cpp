// German texts as the catalogue gives them, formatted through the accessors.
#include "generated/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <functional>

using namespace moxil;

// Each case holds a key that labels failures, a lambda that calls the accessor with any arguments
// it needs, and the exact UTF-8 text expected.
TEST(GermanTranslation, GivenTextsAreExact)
{
    struct Case {
        const char *key;
        std::function<QString(const AppLocalizations &)> text;
        const char *expected;
    };
    // The hint's en dash in "3–30" and the straight double quotes that inviteToChatMessage puts
    // around the name are pinned exactly. eventParticipants shows the first argument before "von",
    // with neither number grouped.
    const std::vector<Case> cases = {
        {"tolvensLabel", [](const auto &l) { return l.tolvensLabel(); }, "Tolvens"},
        {"unknownChat", [](const auto &l) { return l.unknownChat(); }, "Chat"},
        {"hoursLabel", [](const auto &l) { return l.hoursLabel(); }, "Stunden: "},
        {"reportSent", [](const auto &l) { return l.reportSent(); }, "Bericht gesendet"},
        {"upgradeSquareDialogContent", [](const auto &l) { return l.upgradeSquareDialogContent(); },
         "Werte die Stufe dieses Feldes auf."},
        {"notifSquareAttack", [](const auto &l) { return l.notifSquareAttack(); }, "\u2694\ufe0f Gebietsangriff"},
        {"pointUsernameHint", [](const auto &l) { return l.pointUsernameHint(); },
         "Buchstaben, Ziffern, Unterstrich (3–30 Zeichen)"},
        {"chatNameTooLong", [](const auto &l) { return l.chatNameTooLong(); },
         "Der Name muss weniger als 30 Zeichen lang sein"},
        {"eventParticipants", [](const auto &l) { return l.eventParticipants(12345, 20000); }, "12345 von 20000"},
        {"inviteToChatMessage", [](const auto &l) { return l.inviteToChatMessage(QStringLiteral("Kiez")); },
         "Einen neuen Benutzer zu \"Kiez\" einladen"},
    };
    // Loaded once with the code "de"; every case reads from this same const object.
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("de"));
    // fromUtf8 decodes the literals, which hold umlauts, ß, the en dash and escaped emoji.
    for (const Case &c : cases)
        EXPECT_EQ(c.text(l10n), QString::fromUtf8(c.expected)) << c.key;
}

TEST(GermanTranslation, MembersCountPluralForms)
{
    struct Case {
        qint64 count;
        const char *expected;
    };
    // Only 1 gives the singular "Mitglied"; 0, 2, 5 and 21, including the trailing-1 count, all
    // give "Mitglieder".
    const std::vector<Case> cases = {
        {0, "0 Mitglieder"}, {1, "1 Mitglied"}, {2, "2 Mitglieder"}, {5, "5 Mitglieder"}, {21, "21 Mitglieder"}};
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("de"));
    for (const Case &c : cases)
        EXPECT_EQ(l10n.membersCount(c.count), QString::fromUtf8(c.expected)) << c.count;
}
