#include "presentation/bloc/wallet/wallet_bloc.h"
#include "core/utils/log_categories.h"
#include "presentation/bloc/overloaded.h"

#include "data/datasources/remote/wallet_change_notifier.h"
#include "data/local/local_database.h"
#include "domain/usecases/wallet_usecase.h"

#include <QDebug>

namespace moxil {

namespace {

Wallet walletWithBalance(std::int64_t balance)
{
    return Wallet { 0, balance, DateTime::now() };
}
} // namespace

WalletBloc::WalletBloc(LocalDatabase &database, std::shared_ptr<WalletUsecase> walletUsecase, QObject *parent)
    : Bloc<WalletState>(WalletInitial {}, parent)
    , m_database(&database)
    , m_walletUsecase(std::move(walletUsecase))
{
    // The backend pushes no balance after a payment the user made (a square, a check-in, a fee) or a reward
    // paid to them: the wallet is loaded again, once one was asked for (not before the first load or after a
    // reset).
    connect(&WalletChangeNotifier::instance(), &WalletChangeNotifier::walletChanged, this, [this] {
        if (!is<WalletInitial>())
            add(LoadWalletEvent {});
    });
}

WalletBloc::~WalletBloc() = default;

void WalletBloc::add(Event event)
{
    if (isClosed())
        return;
    std::visit(Overloaded {
                   [this](const LoadWalletEvent &) { run(_onLoadWallet()); },
                   [this](const _BalanceDbUpdatedEvent &e) { _onBalanceDbUpdated(e.balance); },
                   // Declared for completeness; nothing sends them.
                   [](const BuyTolvensEvent &) {},
                   [](const EarnTolvensEvent &) {},
                   [](const UpdateBalanceEvent &) {},
                   [this](const ResetWalletEvent &) { _onReset(); },
               },
        event);
}

void WalletBloc::close()
{
    QObject::disconnect(m_balanceSubscription);
    m_balanceSubscription = {};
    Bloc<WalletState>::close();
}

void WalletBloc::subscribeToBalance()
{
    // Each load replaces the subscription, so overlapping loads leave exactly one.
    QObject::disconnect(m_balanceSubscription);
    m_balanceSubscription = {};
    if (!m_database)
        return;
    m_balanceSubscription = connect(m_database.data(), &LocalDatabase::balanceStream, this,
        [this](std::int64_t balance) { add(_BalanceDbUpdatedEvent { balance }); });
}

void WalletBloc::_onReset()
{
    ++m_generation;
    QObject::disconnect(m_balanceSubscription);
    m_balanceSubscription = {};
    emitState(WalletInitial {});
}

QCoro::Task<void> WalletBloc::_onLoadWallet()
{
    QPointer<WalletBloc> alive(this);
    QPointer<LocalDatabase> database = m_database;
    if (!database)
        co_return;
    const std::uint64_t generation = ++m_generation;

    std::int64_t cached = 0;
    try {
        cached = co_await database->getBalance();
    } catch (const std::exception &e) {
        // Nothing is emitted: the state shown stays as it was.
        qCDebug(screenLog).noquote() << "WalletBloc: reading the cached balance failed:" << e.what();
        co_return;
    }
    if (!alive || isClosed() || generation != m_generation)
        co_return;

    // A cached 0 means "not known yet": show the loading state rather than a balance of 0.
    if (cached >= 1 && !is<WalletLoaded>())
        emitState(WalletLoaded { walletWithBalance(cached) });
    else
        emitState(WalletLoading {});

    subscribeToBalance();

    const std::shared_ptr<WalletUsecase> usecase = m_walletUsecase;
    try {
        Wallet wallet = co_await usecase->getWallet();
        if (!alive || generation != m_generation)
            co_return;
        emitState(WalletLoaded { std::move(wallet) });
    } catch (const std::exception &e) {
        if (!alive)
            co_return;
        qCDebug(screenLog).noquote() << "WalletBloc: loading the wallet failed:" << e.what();
        if (generation != m_generation)
            co_return;
        // A balance shown meanwhile (cached or pushed) stays.
        if (!is<WalletLoaded>())
            emitState(WalletError {});
    }
}

void WalletBloc::_onBalanceDbUpdated(std::int64_t balance)
{
    if (const auto *loaded = std::get_if<WalletLoaded>(&state()))
        emitState(WalletLoaded { loaded->wallet.copyWith(balance) });
    else
        emitState(WalletLoaded { walletWithBalance(balance) });
}

} // namespace moxil
