/*
 * Checks form fields in a fixed order, empty first and then format, length or match, returning the
 * first broken rule's localized message or nullopt when the text is valid.
 */
#include "presentation/pages/auth/auth_validators.h"

#include "generated/l10n/app_localizations.h"

#include <QRegularExpression>

namespace moxil::authvalidators {

bool isEmailAddress(const QString &text)
{
    // Explicit ASCII classes: the check must not depend on Unicode word rules.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_.+-]+@(?:[A-Za-z0-9_-]+\\.)+[A-Za-z]{2,}")));
    return pattern.match(text).hasMatch();
}

std::optional<QString> email(const QString &text)
{
    if (text.isEmpty())
        return AppLocalizations::of().emailRequired();
    if (!isEmailAddress(text))
        return AppLocalizations::of().emailInvalid();
    return std::nullopt;
}

std::optional<QString> password(const QString &text)
{
    if (text.isEmpty())
        return AppLocalizations::of().passwordRequired();
    // Example: "12345" is five code units and too short, while "123456" passes.
    if (text.size() < 6)
        return AppLocalizations::of().passwordTooShort();
    return std::nullopt;
}

std::optional<QString> name(const QString &text)
{
    if (text.isEmpty())
        return AppLocalizations::of().nameRequired();
    if (text.size() < 2)
        return AppLocalizations::of().nameTooShort();
    return std::nullopt;
}

std::optional<QString> confirmation(const QString &text, const QString &password)
{
    if (text.isEmpty())
        return AppLocalizations::of().confirmPasswordRequired();
    // The comparison is exact, so case and spaces both count.
    if (text != password)
        return AppLocalizations::of().passwordsNoMatch();
    return std::nullopt;
}

} // namespace moxil::authvalidators
