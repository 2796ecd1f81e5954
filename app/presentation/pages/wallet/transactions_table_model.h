#pragma once

// The wallet's transactions of one period as a three-column table: date (local "dd.MM.yyyy"), type label with
// the invoice number, and the amount ("+150" in green, "-40" or "0" in red, right-aligned, semi-bold).

#include "domain/entities/wallet_transaction.h"

#include <QAbstractTableModel>
#include <QList>

namespace moxil {

class TransactionsTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { DateColumn, TypeColumn, AmountColumn, ColumnCount };

    explicit TransactionsTableModel(QObject *parent = nullptr);

    void setTransactions(QList<WalletTransaction> transactions);
    const QList<WalletTransaction> &transactions() const { return m_transactions; }
    // Re-reads the labels after a language change.
    void retranslate();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<WalletTransaction> m_transactions;
};

} // namespace moxil
