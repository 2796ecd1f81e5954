#include "presentation/widgets/wallet_balance_badge.h"

#include "core/di/provider.h"
#include "core/navigation/app_router.h"
#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/wallet/wallet_bloc.h"

namespace moxil {

WalletBalanceBadge::WalletBalanceBadge(QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("walletBalanceBadge"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIcon(materialIcon(QStringLiteral("account_balance_wallet"), QColor(0xFF, 0xA0, 0x00), 20));
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    const auto strings = AppLocalizations::maybeOf().value_or(AppLocalizations());
    setToolTip(strings.tolvensBalance());
    connect(this, &QToolButton::clicked, this, [this] {
        AppRouter *router = lookup<AppRouter>(this);
        (router ? *router : appRouter()).push(QStringLiteral("/wallet"));
    });
    render();
}

void WalletBalanceBadge::showEvent(QShowEvent *event)
{
    QToolButton::showEvent(event);
    // The holder is provided by the root above the page; found once the badge sits in the tree.
    if (!m_bloc) {
        m_bloc = lookup<WalletBloc>(this);
        if (m_bloc)
            connect(m_bloc, &BlocBase::stateChanged, this, &WalletBalanceBadge::render);
    }
    render();
}

void WalletBalanceBadge::render()
{
    const auto *loaded = m_bloc ? std::get_if<WalletLoaded>(&m_bloc->state()) : nullptr;
    setText(loaded ? QString::number(loaded->wallet.balance) : QStringLiteral("…"));
}

} // namespace moxil
