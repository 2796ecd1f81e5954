#pragma once

// Texts that follow the interface language without rebuilding the widget that shows them. A language change
// reaches every widget as QEvent::LanguageChange (QApplication posts it to each window, QWidget hands it to
// each child object), so typed text, scroll positions and state stay while the words change.
//
// Pages either set their texts in a retranslate() called from the constructor and from changeEvent, or, for a
// few texts, hand the setter to keepTranslated.

#include "generated/l10n/app_localizations.h"

#include <functional>

class QWidget;

namespace moxil {

// A catalogue text without arguments, named by its accessor: &AppLocalizations::signIn.
using CatalogueText = QString (AppLocalizations::*)() const;

// The text in the current language.
inline QString translated(CatalogueText text)
{
    return (AppLocalizations::maybeOf().value_or(AppLocalizations()).*text)();
}

// Runs `apply` now, and again each time `widget` receives QEvent::LanguageChange, for as long as `widget`
// lives. `apply` typically reads AppLocalizations::of() and sets texts on `widget` or its children.
void keepTranslated(QWidget *widget, std::function<void()> apply);

} // namespace moxil
