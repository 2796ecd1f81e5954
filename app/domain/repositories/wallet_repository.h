#pragma once

// The wallet, its movements and the top-up through the payment page.

#include "domain/entities/wallet.h"
#include "domain/entities/wallet_transaction.h"

#include <QCoroTask>
#include <QList>
#include <QString>


namespace moxil {

class WalletRepository {
public:
    virtual ~WalletRepository() = default;

    virtual QCoro::Task<Wallet> getUserWallet() = 0;
    virtual QCoro::Task<QList<WalletTransaction>> getTransactions(qint64 month, qint64 year) = 0;
    // The address of the payment page for buying `coins` Tolvens; always an http(s) URL.
    virtual QCoro::Task<QString> initRobokassaPayment(qint64 coins) = 0;
};

} // namespace moxil
