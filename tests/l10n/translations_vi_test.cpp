// Vietnamese texts that are fixed word for word, as the user sees them.
#include "translation_sources.h"

#include <gtest/gtest.h>

using namespace moxil::l10n;
using namespace moxil::l10n::test;

namespace {

// Holds the key, the positional arguments and the exact UTF-8 text for one formatted check.
struct Case {
    const char *key;
    QVariantList args;
    const char *expected;
};

// Formats each key for "vi" through formatted and compares the whole result.
TEST(TranslationsVi, GivenTexts)
{
    // notifBodyCommissionEarned takes the amount first and the name second, and shows the amount
    // before the name. The notification texts write "tolvens", while pointMonthlyCost and
    // checkinPaidWarning write "tolven".
    const Case cases[] = {
        { "pointCostBreakdown", { 2, 10, 1 }, "Cấp ô: 2 + Phí: 10 + Trường thêm: 1" },
        { "notifBodyCommissionEarned", { 7, QStringLiteral("Cà phê") },
            "Đã nhận hoa hồng 7 tolvens cho điểm «Cà phê»" },
        { "notifBodyTolvenInviteReward", { 5, QStringLiteral("Trung tâm") },
            "Bạn đã nhận được 5 tolvens khi mời vào chat «Trung tâm»" },
        { "pointMonthlyCost", { 12345 }, "Phí: 12345 tolven/tháng" },
        // English tells "h" from "h."; Vietnamese reads the same for both.
        { "hoursShort", { 5 }, "5 giờ" },
        { "hoursValue", { 5 }, "5 giờ" },
        { "checkinPaidWarning", {}, "Check-in miễn phí đã hết. Check-in này sẽ tốn 1 tolven." },
        { "joinToday", {}, "Tham gia Moxil ngay hôm nay" },
        { "daySun", {}, "CN" },
        { "monthAbbDec", {}, "Th12" },
    };
    // The key goes into the failure message so that a failing row can be found.
    for (const auto &c : cases)
        EXPECT_EQ(formatted(QStringLiteral("vi"), QString::fromLatin1(c.key), c.args), QString::fromUtf8(c.expected))
            << c.key;
}

// Both 0 and 1 are "other", so the loop expects the same "N thành viên" pattern for every count.
TEST(TranslationsVi, MembersCountHasOnlyTheOtherForm)
{
    EXPECT_EQ(pluralCategory(1, QStringLiteral("vi")), QStringLiteral("other"));
    EXPECT_EQ(pluralCategory(0, QStringLiteral("vi")), QStringLiteral("other"));
    for (const int count : { 0, 1, 2, 5, 21 })
        EXPECT_EQ(formatted(QStringLiteral("vi"), QStringLiteral("membersCount"), { count }),
            QString::number(count) + QStringLiteral(" thành viên"))
            << count;
}

} // namespace
