// Hebrew texts as the catalogue gives them, formatted through the accessors, the member-count forms, and a
// name in another script kept apart from the sentence around it.
#include "generated/l10n/app_localizations.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

using namespace moxil;

namespace {

// Direction isolates around inserted arguments belong to the formatter; the catalogue text is what is
// compared here.
QString withoutIsolates(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("[\u2066-\u2069]")));
}

} // namespace

TEST(HebrewTranslation, GivenTextsAreExact)
{
    struct Case {
        const char *key;
        std::function<QString(const AppLocalizations &)> text;
        const char *expected;
    };
    const std::vector<Case> cases = {
        {"hoursLabel", [](const auto &l) { return l.hoursLabel(); }, "שעות: "},
        {"emailLabel", [](const auto &l) { return l.emailLabel(); }, "דוא\"ל"},
        {"monthAbbApr", [](const auto &l) { return l.monthAbbApr(); }, "אפר'"},
        {"notifReputationIncreased", [](const auto &l) { return l.notifReputationIncreased(); },
         "\u2b06\ufe0f המוניטין עלה"},
        {"notifSquareDefended", [](const auto &l) { return l.notifSquareDefended(); }, "\U0001f6e1 מתקפה נהדפה"},
        {"chatNameTooLong", [](const auto &l) { return l.chatNameTooLong(); }, "השם חייב להכיל פחות מ-30 תווים"},
        // The currency form is fixed per text, whatever the amount.
        {"attackCost", [](const auto &l) { return l.attackCost(1); }, "עלות: 1 טולבן"},
        {"pointMonthlyCost", [](const auto &l) { return l.pointMonthlyCost(10); }, "עלות: 10 טולבן/חודש"},
        {"checkinDailyUsage", [](const auto &l) { return l.checkinDailyUsage(2, 3); }, "2 מתוך 3 צ'קאינים חינמיים נוצלו"},
        // No end of the ban: the last piece stays, with its blank.
        {"notifBodyTempBanned", [](const auto &l) { return l.notifBodyTempBanned(QStringLiteral("השכונה"), QString()); },
         "נחסמת זמנית בצ'אט \"השכונה\" עד "},
    };
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("he"));
    for (const Case &c : cases)
        EXPECT_EQ(withoutIsolates(c.text(l10n)), QString::fromUtf8(c.expected)) << c.key;
}

TEST(HebrewTranslation, MembersCountPluralForms)
{
    struct Case {
        qint64 count;
        const char *category;
        const char *expected;
    };
    const std::vector<Case> cases = {
        {0, "other", "0 חברים"}, {1, "one", "חבר 1"},     {2, "two", "2 חברים"},
        {5, "other", "5 חברים"}, {10, "other", "10 חברים"}, {21, "other", "21 חברים"},
    };
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("he"));
    for (const Case &c : cases)
        EXPECT_EQ(withoutIsolates(l10n.membersCount(c.count)), QString::fromUtf8(c.expected))
            << c.count << " (" << c.category << ")";
}

TEST(HebrewTranslation, ArgumentsAreIsolated)
{
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("he"));
    EXPECT_EQ(l10n.notifBodyReplyInChat(QStringLiteral("Dana"), QStringLiteral("Moxil Café")),
              QString::fromUtf8("\u2068Dana\u2069 השיב לך בצ'אט \"\u2068Moxil Café\u2069\""));
    EXPECT_EQ(l10n.membersCount(3), QString::fromUtf8("\u20683\u2069 חברים"));
}
