#pragma once

// The one app-wide holder of the signed-in user's Tolven balance. It shows the cached balance at once,
// follows every balance the cache stores afterwards (synchronisation, "balance_update" frames, the 0 of a
// sign-out) and replaces it with the backend's wallet when that arrives. Handlers run concurrently; the state
// a step tests is the state at that moment, and of two overlapping loads the later reply wins.
//
// A balance of 0 in the cache is read as "unknown": a load then passes through WalletLoading rather than
// showing a loaded 0. Wallets the holder makes from a cached or pushed balance have user id 0 and the
// current time.
//
// Each load takes a generation number; a reply to a load that a newer load or a reset (ResetWalletEvent, sent
// at sign-out and when another user signs in) superseded is dropped. A reset also stops following the cache
// until the next load, so the 0 the sign-out clean-up stores does not turn into a loaded wallet.
//
// Every request that moves Tolvens (WalletChangeNotifier) makes a holder that has loaded the wallet load it again.

#include "presentation/bloc/bloc.h"
#include "presentation/bloc/wallet/wallet_state.h"

#include <QMetaObject>
#include <QPointer>

#include <memory>

namespace moxil {

class LocalDatabase;
class WalletUsecase;

class WalletBloc : public Bloc<WalletState> {
    Q_OBJECT

public:
    using Event = WalletEvent;

    WalletBloc(LocalDatabase &database, std::shared_ptr<WalletUsecase> walletUsecase, QObject *parent = nullptr);
    ~WalletBloc() override;

    void add(Event event);

    // Drops the balance subscription, then stops emitting.
    void close() override;

    // For tests: whether the holder follows the cache's balance stream.
    bool isFollowingBalance() const { return bool(m_balanceSubscription); }

private:
    QCoro::Task<void> _onLoadWallet();
    void _onBalanceDbUpdated(std::int64_t balance);
    void subscribeToBalance();
    void _onReset();

    QPointer<LocalDatabase> m_database;
    std::shared_ptr<WalletUsecase> m_walletUsecase;
    QMetaObject::Connection m_balanceSubscription;
    std::uint64_t m_generation = 0;
};

} // namespace moxil
