#pragma once

// Colour texts as the backend stores them for chats, avatars and points: "#" and six hexadecimal digits
// (red, green, blue), an opaque colour; eight digits carry alpha first (alpha, red, green, blue).

#include <QColor>
#include <QString>

namespace moxil {

// Reads a colour text; the first "#" is dropped, the rest must be six or eight hexadecimal digits. Throws
// FormatError otherwise (callers that need a fallback catch it).
QColor hexToColor(const QString &text);

// The same reading without the throw: the colour, or `fallback` for any text hexToColor refuses. Screens use
// this with their documented default (chats #007AFF, points #FF5722).
QColor hexToColorOr(const QString &text, const QColor &fallback);

// The chats' and the points' standard colours, used where a stored colour text cannot be read.
inline const QColor kDefaultChatColor{0x00, 0x7A, 0xFF};
inline const QColor kDefaultPointColor{0xFF, 0x57, 0x22};

// WCAG 2 relative luminance of a colour's red, green and blue: 0 for black, 1 for white.
double relativeLuminance(const QColor &color);
// WCAG 2 contrast ratio of two colours (alpha ignored): 1 for equal luminance, 21 for black on white.
double contrastRatio(const QColor &a, const QColor &b);
// Black or white, whichever has the higher contrast ratio on `background`: never below 4.58:1, the ratio
// where both meet. (Deciding by luminance above or below 0.5 put white on a turquoise at 1.9:1.)
QColor readableTextOn(const QColor &background);

// "#" and the colour's red, green and blue as six upper-case digits; alpha is not written.
QString colorToHex(const QColor &color);

// True when the text holds any character outside ASCII (emoji, but also accented letters and Cyrillic).
bool isEmoji(const QString &text);

} // namespace moxil
