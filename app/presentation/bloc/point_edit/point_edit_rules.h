#pragma once

// The small rules the point creation page, the location picker and the point editor share, as plain
// functions so that tests check them as tables: the colour text of a point, the tag rule, the monthly cost,
// the mapping of a refused location, the username error mapping and the history date.

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace moxil::pointedit {

// ---- Colour ----

// "#" and six lower-case digits (red, green, blue); alpha is not written.
QString colorToHex(const QColor &color);
// The one colour reading (6 or 8 hex digits, optional "#"), with the points' default #FF5722 for anything
// else (3- and 7-digit texts included).
QColor hexToColor(const QString &text);

// ---- Tags ----

inline constexpr int kMaxTags = 5;

enum class TagOutcome {
    Added, // appended; the input is cleared
    Empty, // nothing left after removing blanks
    Full, // the list already holds kMaxTags
    Duplicate, // the same text (case counts) is already there; the input keeps its text
};

// The tag a text becomes: trimmed, every run of white space inside removed, "#" put in front when missing.
// Empty when nothing remains.
QString normalizeTag(const QString &text);
// Applies the tag rule to `tags`.
TagOutcome addTag(QStringList &tags, const QString &text);

// ---- Cost ----

// A contact counts when its switch is on and its text holds more than blanks.
int countedContacts(bool phoneOn, const QString &phone, bool websiteOn, const QString &website);
// base + commission + counted contacts + tags. The creation page's breakdown shows the same contact count.
std::int64_t monthlyCost(std::int64_t baseCost, std::int64_t commission, int contacts, int tagCount);

// ---- Refusals and failures ----

// Which text the warning bar of a refused location shows: tested in this order and with case.
enum class RefusalText { NotAllowed, NoPermission, ReputationTooLow, AsSent };
RefusalText refusalText(const QString &reason);

// Username refusals: lower-cased matching of three phrases, else the text itself.
enum class UsernameError { Taken, ReservedFormat, InvalidChars, AsSent };
UsernameError usernameError(const QString &text);

// The characters a username may hold: a-z, A-Z, 0-9 and "_"; everything else is dropped.
QString filterUsername(const QString &text);

// "expires_at" of a username history entry as DD.MM.YYYY in local time; empty when missing or unreadable.
QString historyDate(const QString &isoText);

// The failure text without its first "Exception: ".
QString stripException(const QString &text);

} // namespace moxil::pointedit

namespace moxil::pointedit {

// ---- The points list ----

// The Material icon and colour of a point category (exact comparison); "store" in grey for any other.
QString categoryIcon(const QString &category);
QColor categoryColor(const QString &category);
// "55.7500, 37.6000".
QString positionText(double latitude, double longitude);
// The rating with one decimal: "4.0".
QString ratingText(double rating);

} // namespace moxil::pointedit
