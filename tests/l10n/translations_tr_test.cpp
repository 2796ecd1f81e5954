// Turkish texts that are fixed word for word, as the user sees them.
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

TEST(TranslationsTr, GivenTexts)
{
    const Case cases[] = {
        // The chat comes before the attacker, the new reputation and the amount.
        { "notifBodySquareDefended", { QStringLiteral("A"), QStringLiteral("B") },
            "«\u00a0B\u00a0» sohbetinde «\u00a0A\u00a0»'ın saldırısı püskürtüldü" },
        { "notifBodyReputationIncreased", { 150, QStringLiteral("B") },
            "«\u00a0B\u00a0» sohbetindeki itibarınız 150 olarak arttı" },
        { "notifBodyTolvenInviteReward", { 5, QStringLiteral("B") },
            "«\u00a0B\u00a0» sohbetine davet ettiğiniz için 5 tolven aldınız" },
        // The suffix is fixed, whatever vowels the name has.
        { "attackTerritoryQuestion", { QStringLiteral("Kartal") }, "Kartal'in bölgesine saldırılsın mı?" },
        // No plural ending on the currency.
        { "attackCost", { 1 }, "Maliyet: 1 Tolven" },
        { "attackCost", { 12 }, "Maliyet: 12 Tolven" },
        { "hoursShort", { 5 }, "5 sa" },
        { "hoursValue", { 5 }, "5 sa." },
        { "eventParticipants", { 3, 10 }, "3 / 10" },
        { "checkinDailyUsage", { 2, 3 }, "2 / 3 ücretsiz giriş kullanıldı" },
        { "pointCostBreakdown", { 2, 10, 1 }, "Alan seviyesi: 2 + Ücret: 10 + Ek alanlar: 1" },
        { "errorWithMessage", { QString() }, "Hata: " },
        { "chatNameTooLong", { 30 }, "Ad 30 karakterden kısa olmalıdır" },
        { "failedToJoinChat", { QStringLiteral("zaman aşımı") }, "Sohbete katılınamadı: zaman aşımı" },
        { "loginWelcome", {}, "Moxil'e Hoş Geldiniz" },
        { "notifReputationIncreased", {}, "⬆️ İtibar Arttı" },
        { "notifSquareDefended", {}, "🛡 Saldırı Püskürtüldü" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatted(QStringLiteral("tr"), QString::fromLatin1(c.key), c.args), QString::fromUtf8(c.expected))
            << c.key;
}

TEST(TranslationsTr, SharedTexts)
{
    // One Turkish word serves keys whose English words differ.
    const auto tr = [](const char *key) { return formatted(QStringLiteral("tr"), QString::fromLatin1(key)); };
    EXPECT_EQ(tr("checkin"), QStringLiteral("Giriş Yap"));
    EXPECT_EQ(tr("checkinButton"), tr("checkin"));
    EXPECT_EQ(tr("signIn"), tr("checkin"));
    EXPECT_EQ(tr("transactions"), QStringLiteral("İşlemler"));
    EXPECT_EQ(tr("actionsSectionTitle"), tr("transactions"));
    EXPECT_EQ(tr("txTransferRollback"), QStringLiteral("İptal"));
    EXPECT_EQ(tr("cancel"), tr("txTransferRollback"));
}

TEST(TranslationsTr, MembersCount)
{
    EXPECT_EQ(pluralCategory(1, QStringLiteral("tr")), QStringLiteral("one"));
    EXPECT_EQ(pluralCategory(0, QStringLiteral("tr")), QStringLiteral("other"));
    EXPECT_EQ(pluralCategory(2, QStringLiteral("tr")), QStringLiteral("other"));
    EXPECT_EQ(pluralCategory(21, QStringLiteral("tr")), QStringLiteral("other"));
    // 1 takes the "one" form, the rest "other"; both read the same and numbers are never grouped.
    for (const int count : { 0, 1, 2, 5, 21, 1000 })
        EXPECT_EQ(formatted(QStringLiteral("tr"), QStringLiteral("membersCount"), { count }),
            QString::number(count) + QStringLiteral(" üye"))
            << count;
}

} // namespace
