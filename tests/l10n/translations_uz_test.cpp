// Uzbek texts that are fixed word for word, as the user sees them.
#include "translation_sources.h"

#include <gtest/gtest.h>

using namespace moxil::l10n;
using namespace moxil::l10n::test;

namespace {

struct Case {
    const char *key;
    QVariantList args;
    const char *expected;
};

TEST(TranslationsUz, GivenTexts)
{
    const Case cases[] = {
        // The chat or point name comes first in these three; a case ending stays a separate word.
        { "notifBodyReputationIncreased", { 150, QStringLiteral("Markaz") },
            "Sizning obro'ingiz «Markaz» chatida 150 ga yetdi" },
        { "notifBodyTolvenInviteReward", { 5, QStringLiteral("Markaz") },
            "«Markaz» chatiga taklif uchun 5 tolvens oldingiz" },
        { "notifBodyCommissionEarned", { 7, QStringLiteral("Kafe") },
            "«Kafe» nuqtasi uchun 7 tolvens komissiya olindi" },
        { "accountLockedUntil", { QStringLiteral("10:30") },
            "Juda ko'p muvaffaqiyatsiz urinish. 10:30 dan keyin qayta urinib ko'ring" },
        { "inviteToChatMessage", { QStringLiteral("Markaz") }, "«Markaz» ga yangi foydalanuvchini taklif qilish" },
        { "pointCostBreakdown", { 2, 10, 1 }, "Hudud darajasi: 2 + To'lov: 10 + Qo'shimcha maydonlar: 1" },
        { "hoursShort", { 5 }, "5 soat" },
        { "hoursValue", { 5 }, "5 soat" },
        { "additionalPermissions", {}, "Qo'shimcha ruxsatlar" },
        { "loginWelcome", {}, "Moxilga xush kelibsiz" },
        { "attackCost", { 12345 }, "Narx: 12345 Tolvens" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatted(QStringLiteral("uz"), QString::fromLatin1(c.key), c.args), QString::fromUtf8(c.expected))
            << c.key;
}

TEST(TranslationsUz, MembersCountReadsTheSameForEveryCount)
{
    EXPECT_EQ(pluralCategory(1, QStringLiteral("uz")), QStringLiteral("one"));
    EXPECT_EQ(pluralCategory(0, QStringLiteral("uz")), QStringLiteral("other"));
    EXPECT_EQ(pluralCategory(21, QStringLiteral("uz")), QStringLiteral("other"));
    // The "one" and "other" forms are equal, so 1 cannot be told from the rest.
    for (const int count : { 0, 1, 2, 5, 21 })
        EXPECT_EQ(formatted(QStringLiteral("uz"), QStringLiteral("membersCount"), { count }),
            QString::number(count) + QStringLiteral(" a'zo"))
            << count;
}

} // namespace
