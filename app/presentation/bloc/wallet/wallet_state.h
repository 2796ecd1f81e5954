#pragma once

// Events and states of the app-wide wallet state holder (WalletBloc). States are plain values without
// equality: every emitted state reaches the listeners.

#include "domain/entities/wallet.h"

#include <cstdint>
#include <variant>

namespace moxil {

struct LoadWalletEvent { };
// Sent by the holder to itself for every balance the cache stores.
struct _BalanceDbUpdatedEvent {
    std::int64_t balance = 0;
};
// Declared beside the others; nothing sends them and the holder ignores them.
struct BuyTolvensEvent {
    std::int64_t amount = 0;
};
struct EarnTolvensEvent {
    std::int64_t amount = 0;
};
struct UpdateBalanceEvent {
    std::int64_t balance = 0;
};
// The signed-in user went away (sign-out) or changed: back to WalletInitial, and replies to loads begun
// before are dropped, so one account's balance never shows to the next.
struct ResetWalletEvent { };

using WalletEvent
    = std::variant<LoadWalletEvent, _BalanceDbUpdatedEvent, BuyTolvensEvent, EarnTolvensEvent, UpdateBalanceEvent,
        ResetWalletEvent>;

struct WalletInitial { };
// A load runs and no usable balance is known.
struct WalletLoading { };
struct WalletLoaded {
    Wallet wallet;
};
// Never reached: the events that would lead here are not sent.
struct WalletProcessing { };
// The failure's text is not kept.
struct WalletError { };

using WalletState = std::variant<WalletInitial, WalletLoading, WalletLoaded, WalletProcessing, WalletError>;

} // namespace moxil
