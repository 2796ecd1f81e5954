/*
 * Declares a front over WalletRepository: the wallet, one month's transactions and a payment start
 * for a coin amount, each forwarded unchanged to the shared repository.
 */
#pragma once

// The wallet, its movements and the top-up.

#include "domain/repositories/wallet_repository.h"

#include <memory>

namespace moxil {

class WalletUsecase {
public:
    explicit WalletUsecase(std::shared_ptr<WalletRepository> repository);

    QCoro::Task<Wallet> getWallet();
    QCoro::Task<QList<WalletTransaction>> getTransactions(qint64 month, qint64 year);
    QCoro::Task<QString> initRobokassaPayment(qint64 coins);

private:
    std::shared_ptr<WalletRepository> m_repository;
};

} // namespace moxil
