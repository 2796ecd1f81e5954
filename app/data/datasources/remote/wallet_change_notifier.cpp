#include "data/datasources/remote/wallet_change_notifier.h"

namespace moxil {

// Returns the one process-wide notifier, created on first use.
WalletChangeNotifier &WalletChangeNotifier::instance()
{
    static WalletChangeNotifier notifier;
    return notifier;
}

} // namespace moxil
