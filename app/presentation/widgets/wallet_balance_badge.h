#pragma once

// The app-bar badge with the user's Tolven balance, from the app-wide WalletBloc provided above it (or the
// registry's): the full moon "🌕" and the balance in bold, "–" while no wallet is loaded. A click opens the
// wallet through openPage ("/wallet"): on top of the right-hand panel while it is on screen beside the badge,
// else the router goes there.
// The badge only shows the holder's state; it never asks for a load.

#include <QPointer>
#include <QToolButton>

namespace moxil {

class WalletBloc;

class WalletBalanceBadge : public QToolButton {
    Q_OBJECT

public:
    explicit WalletBalanceBadge(QWidget *parent = nullptr);

    // The balance text shown: the loaded balance, or "–".
    QString balanceText() const { return m_balanceText; }
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void render();
    void openWallet();

    QPointer<WalletBloc> m_bloc;
    QString m_balanceText;
};

} // namespace moxil
