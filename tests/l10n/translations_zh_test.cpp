// Chinese texts that are fixed word for word, as the user sees them.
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

TEST(TranslationsZh, GivenTexts)
{
    const Case cases[] = {
        { "accountLockedUntil", { QStringLiteral("10:30") }, "尝试次数过多，请在 10:30 后重试" },
        { "chatNameTooLong", { 30 }, "名称必须少于 30 个字符" },
        // The chat name comes before the number in these three.
        { "notifBodyReputationIncreased", { 150, QStringLiteral("中心") }, "您在聊天「中心」中的声誉提升到 150" },
        { "notifBodyTolvenInviteReward", { 5, QStringLiteral("中心") }, "您因邀请加入聊天「中心」获得了 5 托尔文" },
        { "notifBodyCommissionEarned", { 12, QStringLiteral("咖啡馆") }, "点位「咖啡馆」收到了 12 托尔文的佣金" },
        { "attackCost", { 12345 }, "费用：12345 托尔文" },
        { "pointRenewCost", { 3 }, "续费（3 托尔文）" },
        { "checkinPaidWarning", {}, "免费签到已用完，此次签到将花费1托尔文。" },
        { "loginWelcome", {}, "欢迎使用 Moxil" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatted(QStringLiteral("zh"), QString::fromLatin1(c.key), c.args), QString::fromUtf8(c.expected))
            << c.key;
}

TEST(TranslationsZh, MembersCountHasOnlyTheOtherForm)
{
    EXPECT_EQ(pluralCategory(1, QStringLiteral("zh")), QStringLiteral("other"));
    EXPECT_EQ(pluralCategory(2, QStringLiteral("zh")), QStringLiteral("other"));
    // Chinese has no "one" form: 1 reads like every other count.
    for (const int count : { 0, 1, 2, 5, 21 })
        EXPECT_EQ(formatted(QStringLiteral("zh"), QStringLiteral("membersCount"), { count }),
            QString::number(count) + QStringLiteral("名成员"))
            << count;
}

} // namespace
