/*
 * Holds the wallet screen's rules as free functions with no state besides one lookup table built
 * on first use. The table model uses the type and invoice labels and amountText() for its cells;
 * the screen uses summarize() for the totals under the table, selectableYears() for the year
 * picker and topupPackages() for the purchase cards.
 */
#include "presentation/pages/wallet/wallet_rules.h"

#include "core/utils/bidi_text.h"
#include "generated/l10n/app_localizations.h"

#include <QHash>

namespace moxil {

QString transactionTypeLabel(const QString &type, const AppLocalizations &t)
{
    // Payment providers are names, not words: they stay as they are in every language.
    if (type == QLatin1String("robokassa"))
        return QStringLiteral("Robokassa");
    if (type == QLatin1String("rustore"))
        return QStringLiteral("RuStore");
    using Text = QString (AppLocalizations::*)() const;
    // Built once on first call. It maps a type to a member function rather than to text, so the
    // label is read from whichever localization the caller passes.
    static const QHash<QString, Text> labels = {
        { QStringLiteral("purchase"), &AppLocalizations::txPurchase },
        { QStringLiteral("adReward"), &AppLocalizations::txAdReward },
        { QStringLiteral("referral"), &AppLocalizations::txReferral },
        { QStringLiteral("dailyBonus"), &AppLocalizations::txDailyBonus },
        { QStringLiteral("eventReward"), &AppLocalizations::txEventReward },
        { QStringLiteral("chatCreation"), &AppLocalizations::txChatCreation },
        { QStringLiteral("squarePurchase"), &AppLocalizations::txSquarePurchase },
        { QStringLiteral("squareUpgrade"), &AppLocalizations::txSquareUpgrade },
        { QStringLiteral("usernameChange"), &AppLocalizations::txUsernameChange },
        { QStringLiteral("usernameChangeRefund"), &AppLocalizations::txUsernameChangeRefund },
        { QStringLiteral("transfer"), &AppLocalizations::txTransfer },
        { QStringLiteral("transfer_rollback"), &AppLocalizations::txTransferRollback },
    };
    const auto found = labels.constFind(type);
    // A type not in the table is returned unchanged, so new server types still show something.
    return found == labels.constEnd() ? type : (t.*found.value())();
}

QString transactionInvoiceLabel(const WalletTransaction &transaction)
{
    // Only the two payment providers get an invoice number, and only when a related entity is
    // present.
    const bool payment = transaction.type == QLatin1String("robokassa") || transaction.type == QLatin1String("rustore");
    if (!payment || !transaction.relatedEntityId)
        return QString();
    return QStringLiteral(" №") + QString::number(*transaction.relatedEntityId);
}

TransactionSummary summarize(const QList<WalletTransaction> &transactions)
{
    TransactionSummary summary;
    // For amounts +150, -40 and 0 the summary is income 150, expense 40 and balance 110; a zero
    // amount changes neither income nor expense.
    for (const WalletTransaction &t : transactions) {
        if (t.amount > 0)
            summary.income += t.amount;
        else if (t.amount < 0)
            summary.expense -= t.amount;
        summary.balance += t.amount;
    }
    return summary;
}

QString amountText(std::int64_t amount)
{
    return signedNumber(amount);
}

QList<int> selectableYears(int currentYear)
{
    QList<int> years;
    // For a current year Y the list is Y, Y-1, Y-2, Y-3, Y-4, so index 0 is always the current
    // year.
    for (int i = 0; i < 5; ++i)
        years << currentYear - i;
    return years;
}

QList<TopupPackage> topupPackages()
{
    // The prices are fixed display strings, not computed from the coin counts.
    return { { 100, QStringLiteral("1 000 ₽") }, { 300, QStringLiteral("2 500 ₽") } };
}

} // namespace moxil
