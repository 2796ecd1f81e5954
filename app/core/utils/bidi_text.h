#pragma once

// Texts that read left to right inside a paragraph of any direction. A signed number ("+3", "-10"), a user
// name with its at sign, a phone number or an address keep their order in an Arabic, Persian or Hebrew line
// only when they are isolated: otherwise the bidirectional algorithm moves the sign or the at sign to the
// other end ("3+", "sofia@"). The isolate marks (U+2066 ... U+2069) are invisible in a left-to-right page.

#include <QString>

#include <cstdint>

namespace moxil {

// `text` wrapped in a left-to-right isolate.
QString leftToRight(const QString &text);

// `text` in a first-strong isolate: a user's text runs in the direction of its own first letter, whatever the
// paragraph around it ("Buy now!!!" quoted in an Arabic line keeps its marks at its end).
QString ownDirection(const QString &text);

// A whole number with its sign ("+3", "-10", "0"), isolated left to right.
QString signedNumber(std::int64_t value);

} // namespace moxil
