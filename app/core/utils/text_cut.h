#pragma once

// Cutting texts to a length in UTF-16 units without splitting a character as a reader sees it: a surrogate
// pair, a letter with its combining marks, a flag (two regional indicators), an emoji with its skin tone or a
// joined emoji sequence stay whole on one side of the cut.

#include <QString>

namespace moxil {

// The last position at or before `position` (clamped to 0..size) where a character as a reader sees it
// begins or the text ends. When no such position above 0 exists (one cluster longer than `position`), the
// last position that does not split a surrogate pair.
qsizetype wholeCharacterCut(const QString &text, qsizetype position);

// The longest start of `text` of at most `maxUnits` units that ends between two whole characters.
QString leftWhole(const QString &text, qsizetype maxUnits);

} // namespace moxil
