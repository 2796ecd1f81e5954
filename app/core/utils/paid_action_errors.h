#pragma once

// Two refusals of the backend that screens answer with a dialog instead of an error bar: not enough currency
// for the action, and an unconfirmed e-mail address. A failure's text is tested with isInsufficientFundsError
// first, then isEmailNotVerifiedError (the dialogs are in presentation/widgets/dialogs/shared_dialogs.h).

#include <QString>

namespace moxil {

// True when the text names a shortage of currency, in any letter case and anywhere in the text.
bool isInsufficientFundsError(const QString &text);
// True when the text contains "email_not_verified" exactly as written.
bool isEmailNotVerifiedError(const QString &text);

} // namespace moxil
