// Hindi texts as the catalogue gives them, formatted through the accessors.
#include "generated/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <functional>

using namespace moxil;

TEST(HindiTranslation, GivenTextsAreExact)
{
    struct Case {
        const char *key;
        std::function<QString(const AppLocalizations &)> text;
        const char *expected;
    };
    const std::vector<Case> cases = {
        { "hoursLabel", [](const auto &l) { return l.hoursLabel(); }, "घंटे: " },
        // A nukta letter is the base letter followed by U+093C, never the precomposed letter.
        { "notifReputationIncreased", [](const auto &l) { return l.notifReputationIncreased(); },
            "\u2b06\ufe0f प्रतिष्ठा बढ\u093cी" },
        { "chatNameTooLong", [](const auto &l) { return l.chatNameTooLong(); }, "नाम 30 अक्षरों से कम होना चाहिए" },
        { "pointMonthlyCost", [](const auto &l) { return l.pointMonthlyCost(1); }, "लागत: 1 tolven/माह" },
        { "accountLockedUntil", [](const auto &l) { return l.accountLockedUntil(QStringLiteral("14:05")); },
            "बहुत अधिक विफल प्रयास। 14:05 के बाद पुनः प्रयास करें" },
        // The chat given second stands first in these two.
        { "notifBodySquareDefended",
            [](const auto &l) { return l.notifBodySquareDefended(QStringLiteral("Ann"), QStringLiteral("Kiez")); },
            "«Kiez» चैट में «Ann» का हमला विफल हुआ" },
        { "notifBodyTolvenInviteReward",
            [](const auto &l) { return l.notifBodyTolvenInviteReward(2500, QStringLiteral("Kiez")); },
            "«Kiez» चैट में आमंत्रण के लिए आपको 2500 tolvens मिले" },
    };
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("hi"));
    for (const Case &c : cases)
        EXPECT_EQ(c.text(l10n), QString::fromUtf8(c.expected)) << c.key;
}

TEST(HindiTranslation, MembersCountFormsShareOneText)
{
    // 0 and 1 fall in the one category, 2 and up in other; both forms read the same.
    struct Case {
        qint64 count;
        const char *expected;
    };
    const std::vector<Case> cases
        = { { 0, "0 सदस्य" }, { 1, "1 सदस्य" }, { 2, "2 सदस्य" }, { 5, "5 सदस्य" }, { 21, "21 सदस्य" }, { 25, "25 सदस्य" } };
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("hi"));
    for (const Case &c : cases)
        EXPECT_EQ(l10n.membersCount(c.count), QString::fromUtf8(c.expected)) << c.count;
}
