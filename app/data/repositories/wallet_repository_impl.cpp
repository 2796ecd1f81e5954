/*
 * Implements WalletRepository by returning ApiDataSource's tasks for the wallet, its transactions
 * and the start of a payment.
 */
#include "data/repositories/wallet_repository_impl.h"

#include "data/datasources/remote/api_data_source.h"

namespace moxil {

WalletRepositoryImpl::WalletRepositoryImpl(std::shared_ptr<ApiDataSource> apiDataSource) : m_api(std::move(apiDataSource)) {}

QCoro::Task<Wallet> WalletRepositoryImpl::getUserWallet()
{
    return m_api->getUserWallet();
}

QCoro::Task<QList<WalletTransaction>> WalletRepositoryImpl::getTransactions(qint64 month, qint64 year)
{
    // month and year are forwarded unchecked; any range rule belongs to the data source.
    return m_api->getTransactions(month, year);
}

QCoro::Task<QString> WalletRepositoryImpl::initRobokassaPayment(qint64 coins)
{
    return m_api->initRobokassaPayment(coins);
}

} // namespace moxil
