#pragma once

// The interface font and the fonts consulted, character by character, for what it lacks.
//
// The platform may hand over a generic alias ("Sans Serif") that fontconfig resolves by the system language,
// so an Arabic desktop would draw every text, Latin included, in whichever font covers Arabic. The interface
// font is therefore a real family (Noto Sans where it is installed), and the scripts it lacks fall back to
// its own script companions ("Noto Sans Arabic", "Noto Sans Hebrew"...) through font substitution, glyph by
// glyph, leaving the Latin text in the interface font.

#include <QStringList>

namespace moxil {

// The family interface text is drawn with: the platform's family when it is a real one (it resolves to
// itself), else Noto Sans when installed, else what the platform's family resolves to.
QString interfaceFontFamily();

// The substitutes of `family`, in the order they are tried: the colour-emoji font first (emoji belong to
// no script), then the installed script companions of `family` for the scripts of the interface languages.
QStringList interfaceFontSubstitutes(const QString &family);

} // namespace moxil
