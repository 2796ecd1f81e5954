// Thai texts that are fixed word for word, as the user sees them.
#include "translation_sources.h"

#include <gtest/gtest.h>

using namespace moxil::l10n;
using namespace moxil::l10n::test;

namespace {

// args is a positional list. An empty list stands for texts with no placeholders, and a text may
// still take an argument it does not show, as chatNameTooLong does with 30.
struct Case {
    const char *key;
    QVariantList args;
    const char *expected;
};

// Goes through formatted(locale, key, args) and not through generated accessors, so keys are plain
// strings converted from Latin-1.
TEST(TranslationsTh, GivenTexts)
{
    // notifBodyTempBanned puts its first argument after the chat word and its second after the
    // word for until. memberCountShort uses a different word from membersCount for the same kind
    // of count.
    const Case cases[] = {
        // The point name comes before the number of check-ins.
        { "notifBodyDailyCheckinCount", { QStringLiteral("Cafe"), 3 }, "เมื่อวาน «Cafe» มีการเช็คอิน 3 ครั้ง" },
        { "checkinDailyUsage", { 2, 3 }, "ใช้ 2 จาก 3 เช็คอินฟรี" },
        { "notifBodyTempBanned", { QStringLiteral("A"), QStringLiteral("B") }, "คุณถูกบล็อกชั่วคราวในแชท «A» จนถึง B" },
        { "notifBodySquareDefended", { QStringLiteral("A"), QStringLiteral("B") },
            "ขับไล่การโจมตีจาก «A» ในแชท «B» ได้" },
        // The plural after the amount, whatever the amount; the fixed price keeps the singular.
        { "attackCost", { 1 }, "ราคา: 1 Tolvens" },
        { "addSquareCost", {}, "ราคา: 1 Tolven" },
        { "pointMonthlyCost", { 4 }, "ราคา: 4 tolven/เดือน" },
        { "chatNameTooLong", { 30 }, "ชื่อต้องน้อยกว่า 30 ตัวอักษร" },
        { "memberCountShort", { 3 }, "3 คน" },
        { "eventRewardBadge", { 25 }, "รางวัล: 25 🌕" },
        { "checkinJoinChatMessage", { QStringLiteral("A") }, "คุณไม่ได้เป็นสมาชิกของ \"A\" เข้าร่วมเพื่อเช็คอินที่นี่" },
        { "inviteConditionActive3DaysDesc", {},
            "ส่งข้อความ รีแอคชัน หรือเช็คอินในแชทใดก็ได้ — อย่างน้อย 3 วันที่ต่างกัน" },
        { "pointUsernameHint", {}, "ตัวอักษร ตัวเลข ขีดล่าง (3–30 ตัวอักษร)" },
        { "hoursLabel", {}, "ชั่วโมง: " },
        { "notifReputationIncreased", {}, "⬆️ ชื่อเสียงเพิ่มขึ้น" },
        { "notifSquareDefended", {}, "🛡 ขับไล่การโจมตีได้" },
        { "loginWelcome", {}, "ยินดีต้อนรับสู่ Moxil" },
    };
    // Each case is formatted anew for "th", and its key is named when the comparison fails.
    for (const auto &c : cases)
        EXPECT_EQ(formatted(QStringLiteral("th"), QString::fromLatin1(c.key), c.args), QString::fromUtf8(c.expected))
            << c.key;
}

TEST(TranslationsTh, SharedTexts)
{
    // Keys whose texts read the same for the same argument.
    const auto th = [](const char *key, const QVariantList &args = {}) {
        // The default empty list lets keys without placeholders be called with the key alone.
        return formatted(QStringLiteral("th"), QString::fromLatin1(key), args);
    };
    // Each of the three keys is given 7 and compared with attackCost(7). The check is pairwise, so
    // it stays valid if the wording changes.
    for (const char *key : { "attackCostDialog", "upgradeCostDialog", "upgradeCostInfo" })
        EXPECT_EQ(th(key, { 7 }), th("attackCost", { 7 })) << key;
    // Pinning hoursShort to a fixed text keeps the next comparison from passing when both keys
    // come back empty.
    EXPECT_EQ(th("hoursShort", { 5 }), QStringLiteral("5 ชม."));
    EXPECT_EQ(th("hoursValue", { 5 }), th("hoursShort", { 5 }));
    // Like hoursShort above, daysUntilDate gets a fixed text so that the comparison after it means
    // something.
    EXPECT_EQ(th("daysUntilDate", { QStringLiteral("D") }), QStringLiteral("ถึง D"));
    EXPECT_EQ(th("pointUsernameUntil", { QStringLiteral("D") }), th("daysUntilDate", { QStringLiteral("D") }));
}

TEST(TranslationsTh, MembersCount)
{
    // Thai has one form: every count is "other", 1 included.
    for (const int count : { 0, 1, 2, 5, 21, 1000 }) {
        // pluralCategory returns the category name as a string. The loop checks both the rule and
        // the rendered text.
        EXPECT_EQ(pluralCategory(count, QStringLiteral("th")), QStringLiteral("other")) << count;
        // The expected text is built with QString::number, so 1000 must appear as "1000" with no
        // grouping.
        EXPECT_EQ(formatted(QStringLiteral("th"), QStringLiteral("membersCount"), { count }),
            QString::number(count) + QStringLiteral(" สมาชิก"))
            << count;
    }
}

} // namespace
