// Arabic texts as the catalogue gives them, formatted through the accessors, and the six plural forms of
// the member count.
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
    // Removes U+2066 to U+2069 (LRI, RLI, FSI, PDI), so only the catalogue's own text is left to
    // compare.
    return text.remove(QRegularExpression(QStringLiteral("[\u2066-\u2069]")));
}

} // namespace

TEST(ArabicTranslation, GivenTextsAreExact)
{
    struct Case {
        const char *key;
        // A generic lambda that calls one accessor, with the key kept alongside it only to label a
        // failure.
        std::function<QString(const AppLocalizations &)> text;
        const char *expected;
    };
    const std::vector<Case> cases = {
        {"tolvensLabel", [](const auto &l) { return l.tolvensLabel(); }, "tolvens"},
        {"addSquareCost", [](const auto &l) { return l.addSquareCost(); }, "التكلفة: 1 Tolven"},
        {"hoursLabel", [](const auto &l) { return l.hoursLabel(); }, "الساعات: "},
        {"nameTooShort", [](const auto &l) { return l.nameTooShort(); }, "يجب أن يتكون الاسم من حرفين على الأقل"},
        {"pointUsernameHint", [](const auto &l) { return l.pointUsernameHint(); },
         "حروف وأرقام وشرطة سفلية (3-30 حرفاً)"},
        {"notifReputationIncreased", [](const auto &l) { return l.notifReputationIncreased(); },
         "\u2b06\ufe0f السمعة ارتفعت"},
        {"notifSquareDefended", [](const auto &l) { return l.notifSquareDefended(); }, "\U0001f6e1 تم صد الهجوم"},
        {"monthAbbMay", [](const auto &l) { return l.monthAbbMay(); }, "مايو"},
        {"chatNameTooLong", [](const auto &l) { return l.chatNameTooLong(); }, "يجب أن يكون الاسم أقل من 30 حرفاً"},
        {"squareCoordinates",
         [](const auto &l) { return l.squareCoordinates(QStringLiteral("24.7136"), QStringLiteral("46.6753")); },
         "الإحداثيات: 24.7136، 46.6753"},
        {"inviteToChatMessage", [](const auto &l) { return l.inviteToChatMessage(QStringLiteral("الحي")); },
         "دعوة مستخدم جديد إلى \"الحي\""},
        {"notifBodyTempBanned",
         [](const auto &l) { return l.notifBodyTempBanned(QStringLiteral("الحي"), QStringLiteral("01.02.2026 10:00")); },
         "تم حظرك مؤقتاً في الدردشة «الحي» حتى 01.02.2026 10:00"},
    };
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("ar"));
    for (const Case &c : cases)
        EXPECT_EQ(withoutIsolates(c.text(l10n)), QString::fromUtf8(c.expected)) << c.key;
}

TEST(ArabicTranslation, MembersCountUsesAllSixForms)
{
    struct Case {
        qint64 count;
        const char *expected;
    };
    // Arabic uses six categories. 0 is zero, 1 is one and 2 is two. 3 to 10 are few, as is 103
    // because 103 % 100 = 3. 11 to 99 are many, as is 111 because 111 % 100 = 11. 100 to 102 are
    // other.
    const std::vector<Case> cases = {
        {0, "لا أعضاء"},     {1, "عضو واحد"},    {2, "عضوان"},       {3, "3 أعضاء"},     {5, "5 أعضاء"},
        {10, "10 أعضاء"},    {11, "11 عضواً"},    {21, "21 عضواً"},    {99, "99 عضواً"},    {100, "100 عضو"},
        {101, "101 عضو"},   {102, "102 عضو"},   {103, "103 أعضاء"},  {111, "111 عضواً"},
    };
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("ar"));
    for (const Case &c : cases)
        EXPECT_EQ(withoutIsolates(l10n.membersCount(c.count)), QString::fromUtf8(c.expected)) << c.count;
}

TEST(ArabicTranslation, MessageLifetimeDaysAgreesWithTheCount)
{
    struct Case {
        qint64 days;
        const char *expected;
    };
    // 1 and 2 have forms of their own, 3 and 7 are few, 11 and 30 are many, and 100 is other.
    const std::vector<Case> cases = {
        {1, "يوم واحد"}, {2, "يومان"},     {3, "3 أيام"},   {7, "7 أيام"},
        {11, "11 يوماً"}, {30, "30 يوماً"}, {100, "100 يوم"},
    };
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("ar"));
    for (const Case &c : cases)
        EXPECT_EQ(withoutIsolates(l10n.messageLifetimeDays(c.days)), QString::fromUtf8(c.expected)) << c.days;
}

TEST(ArabicTranslation, ModeratorTextsNameTheAiInArabic)
{
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("ar"));
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    // Both texts must contain no Latin letter and must spell out the Arabic phrase for artificial
    // intelligence.
    for (const QString &text : {l10n.autobanEnabled(), l10n.autobanEnabledHint()}) {
        EXPECT_FALSE(text.contains(latin)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("الذكاء الاصطناعي"))) << text.toStdString();
    }
}
