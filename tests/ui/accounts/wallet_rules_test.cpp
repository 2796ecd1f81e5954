// The wallet screen's rules: type and invoice labels, the period summary, the amounts' form and the years.

#include "generated/l10n/app_localizations.h"
#include "presentation/pages/wallet/wallet_rules.h"

#include <gtest/gtest.h>

namespace moxil {
namespace {

// Builds a transaction with the given amount, type and optional related id; other fields keep
// their defaults.
WalletTransaction tx(std::int64_t amount, const char *type = "purchase", std::optional<std::int64_t> related = {})
{
    WalletTransaction t;
    t.amount = amount;
    t.type = QString::fromLatin1(type);
    t.relatedEntityId = related;
    return t;
}

TEST(WalletRulesTest, TypeAndInvoiceLabels)
{
    // English is loaded so that the expected provider names and the translated texts come from one
    // known language.
    AppLocalizations::load(QStringLiteral("en"));
    const AppLocalizations t = AppLocalizations::of();
    struct Case {
        const char *type;
        std::optional<std::int64_t> related;
        QString shown;
    };
    // Payment providers show their name, plus "№" and the related id when there is one. Listed
    // types show their translation only, even with a related id. An unknown type, or a listed one
    // in another case, is shown exactly as sent, and an empty type stays empty.
    const Case cases[] = {
        { "robokassa", 512, "Robokassa №512" },
        { "rustore", 7, "RuStore №7" },
        { "robokassa", std::nullopt, "Robokassa" },
        { "purchase", 512, t.txPurchase() },
        { "squarePurchase", 3, t.txSquarePurchase() },
        { "transfer_rollback", std::nullopt, t.txTransferRollback() },
        { "usernameChangeRefund", std::nullopt, t.txUsernameChangeRefund() },
        { "gift", std::nullopt, "gift" },
        { "Purchase", std::nullopt, "Purchase" }, // compared exactly: shown as sent
        { "", std::nullopt, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        const WalletTransaction transaction = tx(1, c.type, c.related);
        // The shown text is the type label followed by the invoice label, so the invoice part is
        // empty for types other than the providers.
        EXPECT_EQ(transactionTypeLabel(transaction.type, t) + transactionInvoiceLabel(transaction), c.shown);
    }
    EXPECT_NE(t.txPurchase(), QStringLiteral("purchase")) << "listed types are translated";
}

TEST(WalletRulesTest, SummaryOfAPeriod)
{
    struct Case {
        QList<std::int64_t> amounts;
        TransactionSummary expected;
    };
    // Income sums the positive amounts, expense sums the negatives as a positive number, and
    // balance is income minus expense. For example {10, -40} gives 10, 40 and -30; zeros count
    // toward neither side, and an empty list gives all zeros.
    const Case cases[] = {
        { { 150, -40 }, { 150, 40, 110 } },
        { { 10, -40 }, { 10, 40, -30 } },
        { { 0 }, { 0, 0, 0 } },
        { { 0, 5, 0, -5 }, { 5, 5, 0 } },
        { {}, { 0, 0, 0 } },
    };
    for (const Case &c : cases) {
        QList<WalletTransaction> list;
        for (std::int64_t amount : c.amounts)
            list << tx(amount);
        const TransactionSummary s = summarize(list);
        EXPECT_EQ(s.income, c.expected.income);
        EXPECT_EQ(s.expense, c.expected.expense);
        EXPECT_EQ(s.balance, c.expected.balance);
    }
}

TEST(WalletRulesTest, AmountsAndYears)
{
    // Isolated left to right (U+2066 ... U+2069), so the sign stays in front in a right-to-left page.
    EXPECT_EQ(amountText(150), QStringLiteral("\u2066+150\u2069"));
    EXPECT_EQ(amountText(-40), QStringLiteral("\u2066-40\u2069"));
    EXPECT_EQ(amountText(0), QStringLiteral("\u20660\u2069"));
    // The five selectable years run down from the given year: 2031 to 2027.
    EXPECT_EQ(selectableYears(2031), (QList<int> { 2031, 2030, 2029, 2028, 2027 }));
    const QList<TopupPackage> packages = topupPackages();
    // Two top-up packages, of 100 and 300 coins in that order.
    ASSERT_EQ(packages.size(), 2);
    EXPECT_EQ(packages[0].coins, 100);
    EXPECT_EQ(packages[1].coins, 300);
}

} // namespace
} // namespace moxil
