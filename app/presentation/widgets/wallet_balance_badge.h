#pragma once

// The app-bar badge with the user's Tolven balance (from the app-wide WalletBloc provided above it); a click
// opens the wallet. Shows "..." until a balance is known.

#include <QPointer>
#include <QToolButton>

namespace moxil {

class WalletBloc;

class WalletBalanceBadge : public QToolButton {
    Q_OBJECT

public:
    explicit WalletBalanceBadge(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();

    QPointer<WalletBloc> m_bloc;
};

} // namespace moxil
