#pragma once

// The profile editor's rules: field checks, the language list and the username refusal messages.

#include <QString>
#include <QStringList>

#include <optional>

namespace moxil {

class AppLocalizations;

// nameRequired for a missing or blank name, nameTooShort under 2 characters after trimming.
std::optional<QString> checkProfileName(const QString &name, const AppLocalizations &texts);
// bioTooLong beyond 500 characters.
std::optional<QString> checkProfileBio(const QString &bio, const AppLocalizations &texts);
inline constexpr int kMaxBioLength = 500;

// "ru", "en", then the other supported codes ordered by their names as text.
QStringList profileLanguageCodes();
// The language's own name ("Deutsch"), or the code itself for a code without one.
QString languageName(const QString &code);

// What the username dialog shows for a refusal: the matching catalogue text, else the text itself without
// its first "Exception: ".
QString usernameRefusalMessage(const QString &failure, const AppLocalizations &texts);
// Only a to z, A to Z, 0 to 9 and the underscore stay.
QString filterUsername(const QString &typed);

} // namespace moxil
