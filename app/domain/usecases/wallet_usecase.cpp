/*
 * Reads the wallet and its transactions and starts a coin top-up payment, each call returning the
 * WalletRepository's task unchanged.
 */
#include "domain/usecases/wallet_usecase.h"

namespace moxil {

WalletUsecase::WalletUsecase(std::shared_ptr<WalletRepository> repository) : m_repository(std::move(repository)) {}

QCoro::Task<Wallet> WalletUsecase::getWallet()
{
    return m_repository->getUserWallet();
}

// month and year go to the repository as given; no range check happens here.
QCoro::Task<QList<WalletTransaction>> WalletUsecase::getTransactions(qint64 month, qint64 year)
{
    return m_repository->getTransactions(month, year);
}

QCoro::Task<QString> WalletUsecase::initRobokassaPayment(qint64 coins)
{
    return m_repository->initRobokassaPayment(coins);
}

} // namespace moxil
