#pragma once

// Tells whoever shows the Tolven balance that a request which moves Tolvens went through: a purchase, a fee,
// a refund or a reward (squares, check-ins, chat and point creation, renewals, events, usernames, the AI
// moderator). The backend pushes no balance after a payment the user made, so the followers load the wallet
// again. One instance per process, living on the UI thread.

#include <QObject>

namespace moxil {

class WalletChangeNotifier : public QObject {
    Q_OBJECT

public:
    static WalletChangeNotifier &instance();

signals:
    void walletChanged();

private:
    WalletChangeNotifier() = default;
};

} // namespace moxil
