/*
 * Opens two fixed alerts through showAlertDialog, each with object names for the card and every
 * button, and dispatches a backend failure text to one of them. The insufficient-funds alert
 * offers Cancel and a top-up button that opens the wallet route from the opener; the e-mail alert
 * offers only OK. showPaidActionDialog tests the failure text and reports whether it opened a
 * dialog.
 */
#include "presentation/widgets/dialogs/shared_dialogs.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/widgets/dialogs/alert_dialog.h"

#include <QPointer>
#include <QWidget>

namespace moxil {

void showInsufficientFundsDialog(QWidget *context)
{
    const AppLocalizations l10n = AppLocalizations::maybeOf().value_or(AppLocalizations());
    std::vector<AlertAction> actions;
    // Cancel carries no handler of its own.
    actions.push_back({QStringLiteral("insufficientFundsCancel"), l10n.cancel(), AlertAction::Kind::Text, {}});
    // The wallet goes on top of the opener's location, on wide windows too.
    actions.push_back({QStringLiteral("insufficientFundsTopUp"), l10n.topUp(), AlertAction::Kind::Raised,
                       [context = QPointer<QWidget>(context)] { openRoute(context, { QStringLiteral("/wallet") }); }});
    showAlertDialog(context, QStringLiteral("insufficientFundsDialog"), l10n.insufficientFundsTitle(),
                    l10n.insufficientFundsMessage(), std::move(actions));
}

void showEmailNotVerifiedDialog(QWidget *context)
{
    const AppLocalizations l10n = AppLocalizations::maybeOf().value_or(AppLocalizations());
    std::vector<AlertAction> actions;
    actions.push_back({QStringLiteral("emailNotVerifiedOk"), l10n.ok(), AlertAction::Kind::Raised, {}});
    showAlertDialog(context, QStringLiteral("emailNotVerifiedDialog"), l10n.emailNotVerified(),
                    l10n.emailNotVerifiedDialogMessage(), std::move(actions));
}

bool showPaidActionDialog(QWidget *context, const QString &failure)
{
    // Insufficient funds is tested first, so a text matching both tests gets the funds dialog.
    if (isInsufficientFundsError(failure))
        showInsufficientFundsDialog(context);
    else if (isEmailNotVerifiedError(failure))
        showEmailNotVerifiedDialog(context);
    else
        return false;
    // True means a dialog was opened; false leaves the error to the caller.
    return true;
}

} // namespace moxil
