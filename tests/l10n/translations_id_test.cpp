// Indonesian texts as the catalogue gives them, formatted through the accessors.
#include "generated/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <functional>

using namespace moxil;

// Each case labels failures with its key, calls its accessor through a lambda, and states the
// exact expected text.
TEST(IndonesianTranslation, GivenTextsAreExact)
{
    struct Case {
        const char *key;
        std::function<QString(const AppLocalizations &)> text;
        const char *expected;
    };
    // Capital "Tolvens", lowercase "tolvens" and singular "tolven/bulan" differ between keys, so
    // each spelling is checked where it appears. Inserted names sit bare or in guillemets, as each
    // template sets.
    const std::vector<Case> cases = {
        { "hoursLabel", [](const auto &l) { return l.hoursLabel(); }, "Jam: " },
        { "notifReputationIncreased", [](const auto &l) { return l.notifReputationIncreased(); },
            "\u2b06\ufe0f Reputasi meningkat" },
        { "chatNameTooLong", [](const auto &l) { return l.chatNameTooLong(); }, "Nama harus kurang dari 30 karakter" },
        // Amounts go in as plain digits, never grouped.
        { "coinsCount", [](const auto &l) { return l.coinsCount(12345); }, "12345 Tolvens" },
        { "pointRenewCost", [](const auto &l) { return l.pointRenewCost(7); }, "Perpanjang (7 tolvens)" },
        { "pointMonthlyCost", [](const auto &l) { return l.pointMonthlyCost(7); }, "Biaya: 7 tolven/bulan" },
        { "attackTerritoryQuestion", [](const auto &l) { return l.attackTerritoryQuestion(QStringLiteral("Kiez")); },
            "Serang wilayah Kiez?" },
        { "notifBodySquareDefended",
            [](const auto &l) { return l.notifBodySquareDefended(QStringLiteral("Ann"), QStringLiteral("Kiez")); },
            "Serangan dari «Ann» berhasil ditangkis di chat «Kiez»" },
    };
    // Loaded once for "id" and used by every case.
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("id"));
    // EXPECT_EQ continues past a mismatch, reporting all wrong keys at once.
    for (const Case &c : cases)
        EXPECT_EQ(c.text(l10n), QString::fromUtf8(c.expected)) << c.key;
}

TEST(IndonesianTranslation, MembersCountHasOneFormForEveryCount)
{
    struct Case {
        qint64 count;
        const char *expected;
    };
    // Every count, 0 and 1 included, takes the same "anggota", so any choice between forms must
    // give identical text.
    const std::vector<Case> cases
        = { { 0, "0 anggota" }, { 1, "1 anggota" }, { 2, "2 anggota" }, { 5, "5 anggota" }, { 21, "21 anggota" } };
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("id"));
    // The streamed count names the failing case.
    for (const Case &c : cases)
        EXPECT_EQ(l10n.membersCount(c.count), QString::fromUtf8(c.expected)) << c.count;
}
