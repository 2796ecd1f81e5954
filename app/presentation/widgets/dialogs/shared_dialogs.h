#pragma once

// The answers to two refusals of the backend that get a dialog instead of an error bar: not enough currency
// for the action (the dialog offers the wallet) and an unconfirmed e-mail address. A screen whose action
// failed tests the failure's text with isInsufficientFundsError first, then isEmailNotVerifiedError, and
// shows its own error bar when neither holds.

#include "core/utils/paid_action_errors.h"

#include <QString>

class QWidget;

namespace moxil {

// Open the dialogs over the window of `context` and return at once.
void showInsufficientFundsDialog(QWidget *context);
void showEmailNotVerifiedDialog(QWidget *context);

// Both tests in their order: opens the dialog the failure text calls for and returns true, or returns false
// (the caller shows its own error) when neither holds.
bool showPaidActionDialog(QWidget *context, const QString &failure);

} // namespace moxil
