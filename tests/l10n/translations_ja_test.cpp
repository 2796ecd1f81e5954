// Japanese texts as the catalogue gives them, formatted through the accessors.
#include "generated/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <functional>

using namespace moxil;

// Each case pairs a key with a lambda that calls one accessor with fixed arguments, so a single
// loop can check accessors of different signatures. The key only names the failing case.
TEST(JapaneseTranslation, GivenTextsAreExact)
{
    struct Case {
        const char *key;
        // std::function gives every lambda the same type so that all of them fit in one vector.
        // The generic lambda is instantiated for AppLocalizations when it is converted.
        std::function<QString(const AppLocalizations &)> text;
        const char *expected;
    };
    // Arguments go into the text in their own places and not in call order. Worked example:
    // checkinDailyUsage(2, 3) yields "2/3", and the 15 passed first to notifBodyCommissionEarned
    // appears after the name "Cafe".
    const std::vector<Case> cases = {
        { "colorLabel", [](const auto &l) { return l.colorLabel(); }, "カラー：" },
        { "notifSquareAttack", [](const auto &l) { return l.notifSquareAttack(); }, "\u2694\ufe0f テリトリー攻撃" },
        { "notifSquareDefended", [](const auto &l) { return l.notifSquareDefended(); }, "\U0001F6E1 攻撃撃退" },
        { "chatNameTooLong", [](const auto &l) { return l.chatNameTooLong(); }, "名前は30文字未満にしてください" },
        { "checkinDailyUsage", [](const auto &l) { return l.checkinDailyUsage(2, 3); },
            "無料チェックイン 2/3 使用済み" },
        { "eventRewardBadge", [](const auto &l) { return l.eventRewardBadge(5); }, "報酬：5 🌕" },
        { "pointMonthlyCost", [](const auto &l) { return l.pointMonthlyCost(1000); }, "費用：1000トルベン/月" },
        // The point given second stands first; the attacker given first follows the chat.
        { "notifBodyCommissionEarned",
            [](const auto &l) { return l.notifBodyCommissionEarned(15, QStringLiteral("Cafe")); },
            "ポイント「Cafe」で15トルベンの手数料を受け取りました" },
        { "notifBodySquareDefended",
            [](const auto &l) { return l.notifBodySquareDefended(QStringLiteral("Ann"), QStringLiteral("Kiez")); },
            "チャット「Kiez」で「Ann」の攻撃を撃退しました" },
    };
    // One catalogue is loaded for the "ja" code, and every case reads from it.
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("ja"));
    // The expected literals are narrow UTF-8, so they are converted before the QString comparison.
    for (const Case &c : cases)
        EXPECT_EQ(c.text(l10n), QString::fromUtf8(c.expected)) << c.key;
}

// Every count, from 0 to 25, takes the same pattern of number then word, so the table needs no
// separate singular row.
TEST(JapaneseTranslation, MembersCountHasOneFormForEveryCount)
{
    struct Case {
        qint64 count;
        const char *expected;
    };
    const std::vector<Case> cases = { { 0, "0人のメンバー" }, { 1, "1人のメンバー" }, { 2, "2人のメンバー" },
        { 5, "5人のメンバー" }, { 21, "21人のメンバー" }, { 25, "25人のメンバー" } };
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("ja"));
    for (const Case &c : cases)
        EXPECT_EQ(l10n.membersCount(c.count), QString::fromUtf8(c.expected)) << c.count;
}
