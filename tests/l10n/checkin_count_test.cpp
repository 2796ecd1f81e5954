// The check-in count agrees with its number in every language that inflects the noun, and stays one form in
// those that do not.
#include "generated/l10n/app_localizations.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

using namespace moxil;

TEST(CheckinCountLabel, AgreesWithTheCount)
{
    struct Case {
        const char *language;
        qint64 count;
        const char *expected;
    };
    const std::vector<Case> cases = {
        { "en", 1, "1 check-in" },
        { "en", 2, "2 check-ins" },
        { "en", 21, "21 check-ins" },
        { "ru", 1, "1 чек-ин" },
        { "ru", 3, "3 чек-ина" },
        { "ru", 5, "5 чек-инов" },
        { "ru", 21, "21 чек-ин" },
        { "pl", 1, "1 meldowanie" },
        { "pl", 3, "3 meldowania" },
        { "pl", 12, "12 meldowań" },
        { "de", 1, "1 Check-in" },
        { "de", 4, "4 Check-ins" },
        { "fi", 1, "1 kirjautuminen" },
        { "fi", 5, "5 kirjautumista" },
        { "fr", 0, "0 enregistrement" },
        { "fr", 2, "2 enregistrements" },
        { "ar", 1, "عملية حضور واحدة" },
        { "ar", 2, "عمليتا حضور" },
        { "ar", 3, "3 عمليات حضور" },
        { "ar", 11, "11 عملية حضور" },
        { "he", 1, "צ'קאין אחד" },
        { "he", 2, "2 צ'קאינים" },
        { "nl", 1, "1 incheck" },
        { "nl", 7, "7 inchecks" },
        { "ja", 3, "3回チェックイン" },
        { "zh", 3, "3 次签到" },
        { "tr", 3, "3 giriş" },
    };
    for (const Case &c : cases) {
        const AppLocalizations l10n = AppLocalizations::load(QString::fromLatin1(c.language));
        // Right-to-left languages wrap the number in isolates; the words are what is checked here.
        const QString text
            = l10n.checkinCountLabel(c.count).remove(QRegularExpression(QStringLiteral("[\u2066-\u2069]")));
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.language << " " << c.count;
    }
}
