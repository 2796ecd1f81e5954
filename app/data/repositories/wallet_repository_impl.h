#pragma once

// WalletRepository over ApiDataSource: every member is one REST operation, results and failures unchanged.

#include "domain/repositories/wallet_repository.h"

#include <memory>

namespace moxil {

class ApiDataSource;

class WalletRepositoryImpl final : public WalletRepository {
public:
    explicit WalletRepositoryImpl(std::shared_ptr<ApiDataSource> apiDataSource);

    QCoro::Task<Wallet> getUserWallet() override;
    QCoro::Task<QList<WalletTransaction>> getTransactions(qint64 month, qint64 year) override;
    QCoro::Task<QString> initRobokassaPayment(qint64 coins) override;

private:
    std::shared_ptr<ApiDataSource> m_api;
};

} // namespace moxil
