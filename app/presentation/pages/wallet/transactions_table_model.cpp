/*
 * Presents a list of wallet transactions as a flat three-column table. setTransactions() replaces
 * the whole list with a model reset, and data() builds each cell's text, colour, alignment and
 * font from the transaction at that row when a view asks. Type labels and header titles are read
 * from the current localization at each call, so retranslate() only has to tell views to ask
 * again.
 */
#include "presentation/pages/wallet/transactions_table_model.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/pages/wallet/wallet_rules.h"

#include <QColor>
#include <QDateTime>
#include <QFont>

namespace moxil {

namespace {
const QColor kIncomeColor(0x43, 0xA0, 0x47);
const QColor kExpenseColor(0xE5, 0x39, 0x35);

AppLocalizations texts()
{
    // When no localization is installed, a default AppLocalizations is used, so labels and headers
    // still get text.
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}
} // namespace

TransactionsTableModel::TransactionsTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TransactionsTableModel::setTransactions(QList<WalletTransaction> transactions)
{
    // A full reset rather than row inserts: views drop every old row and re-read the new list.
    beginResetModel();
    m_transactions = std::move(transactions);
    endResetModel();
}

void TransactionsTableModel::retranslate()
{
    // dataChanged is sent only when there are rows, since an empty list has no valid bottom-right
    // index; header titles change in every case.
    if (!m_transactions.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int TransactionsTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_transactions.size());
}

int TransactionsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TransactionsTableModel::data(const QModelIndex &index, int role) const
{
    // A row past the end of the list yields an empty value rather than an out-of-range read.
    if (!index.isValid() || index.row() >= m_transactions.size())
        return {};
    const WalletTransaction &t = m_transactions.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case DateColumn:
            // The timestamp is turned into milliseconds since the epoch and shown as a local date.
            return QDateTime::fromMSecsSinceEpoch(t.timestamp.toMillis())
                .toLocalTime()
                .toString(QStringLiteral("dd.MM.yyyy"));
        case TypeColumn:
            // The type label followed by the invoice suffix, for example "Robokassa №512" for a
            // payment with related entity 512.
            return transactionTypeLabel(t.type, texts()) + transactionInvoiceLabel(t);
        case AmountColumn:
            return amountText(t.amount);
        }
        break;
    case Qt::ForegroundRole:
        if (index.column() == AmountColumn)
            return t.amount > 0 ? kIncomeColor : kExpenseColor;
        break;
    case Qt::TextAlignmentRole:
        return index.column() == AmountColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                              : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole:
        if (index.column() == AmountColumn) {
            QFont font;
            font.setPixelSize(13);
            font.setWeight(QFont::DemiBold);
            return font;
        }
        break;
    }
    return {};
}

QVariant TransactionsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers get no data at all; the screen hides them.
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        const AppLocalizations t = texts();
        switch (section) {
        case DateColumn:
            return t.txDateHeader();
        case TypeColumn:
            return t.txTypeHeader();
        case AmountColumn:
            return t.txAmountHeader();
        }
    }
    if (role == Qt::TextAlignmentRole)
        return section == AmountColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                       : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

} // namespace moxil
