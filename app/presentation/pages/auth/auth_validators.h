#pragma once

// The field checks of the sign-in, registration and password-reset forms. Each gives the localized message
// of the first rule the text breaks, or nothing for a valid text. Texts are checked as typed: nothing is
// trimmed, and lengths count UTF-16 code units.

#include <QString>

#include <optional>

namespace moxil::authvalidators {

// local@domain.tld: letters, digits, "_", ".", "+" and "-" before the at sign; one or more dotted labels of
// letters, digits, "_" or "-"; a top-level domain of two or more ASCII letters.
bool isEmailAddress(const QString &text);

std::optional<QString> email(const QString &text);
std::optional<QString> password(const QString &text);
std::optional<QString> name(const QString &text);
std::optional<QString> confirmation(const QString &text, const QString &password);

} // namespace moxil::authvalidators
