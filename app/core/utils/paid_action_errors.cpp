/*
 * Classifies a backend failure text: a currency shortage by either of two phrases in any letter
 * case, an unverified e-mail address by one exact marker.
 */
#include "core/utils/paid_action_errors.h"

namespace moxil {

bool isInsufficientFundsError(const QString &text)
{
    const QString lower = text.toLower();
    return lower.contains(QLatin1String("insufficient funds")) || lower.contains(QLatin1String("insufficient tolvens"));
}

bool isEmailNotVerifiedError(const QString &text)
{
    return text.contains(QLatin1String("email_not_verified"));
}

} // namespace moxil
