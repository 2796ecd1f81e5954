#pragma once

// The wallet screen's pure rules: the label of a transaction's type, the invoice number of a payment, the
// summary of a period, the years the period picker offers and the two top-up packages.

#include "domain/entities/wallet_transaction.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace moxil {

class AppLocalizations;

// The label of a transaction type; an unlisted type is shown as its own text.
QString transactionTypeLabel(const QString &type, const AppLocalizations &texts);
// " №512" for a payment ("robokassa", "rustore") with a related entity; empty otherwise.
QString transactionInvoiceLabel(const WalletTransaction &transaction);

struct TransactionSummary {
    std::int64_t income = 0; // the sum of the amounts above 0
    std::int64_t expense = 0; // the sum of the amounts below 0, without its sign
    std::int64_t balance = 0; // the sum of all amounts
};
TransactionSummary summarize(const QList<WalletTransaction> &transactions);

// An amount as the table writes it: "+150" above 0, else the bare number ("-40", "0"), isolated left to right
// so the sign stays in front in a right-to-left page.
QString amountText(std::int64_t amount);

// The period picker's years: `currentYear` and the four before it, newest first.
QList<int> selectableYears(int currentYear);

struct TopupPackage {
    std::int64_t coins;
    QString price;
};
// The two packages offered for sale, in the order shown.
QList<TopupPackage> topupPackages();

} // namespace moxil
