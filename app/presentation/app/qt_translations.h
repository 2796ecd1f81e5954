#pragma once

// Qt's own texts (standard buttons, context menus of text fields, dialogs) in the interface language, from the
// catalogues Debian ships in qt6-translations-l10n. A language Qt has no catalogue for keeps Qt's English.

#include <QString>

namespace moxil {

// Replaces the Qt catalogue that a previous call installed with the one for `languageCode`. Returns true when
// a catalogue was installed or removed (Qt then sent QEvent::LanguageChange to the application itself).
bool useQtTranslations(const QString &languageCode);

} // namespace moxil
