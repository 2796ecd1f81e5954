#pragma once

// How a composed text becomes messages. The composer's counter and the send use this one splitter, so what
// the counter promises is what goes out. Lengths count UTF-16 code units.
//
// A text of at most 1000 units is one part. A longer one is trimmed and cut repeatedly: at the last space
// (U+0020) at or before unit 1000 when that lies after unit 700, else hard at 1000, moved back to the start
// of a character that would straddle it (a surrogate pair, a flag, an emoji with its skin tone); each part is
// trimmed.
// A text that needs more than three parts is refused whole (nothing of it is sent) rather than cut short.

#include <QString>
#include <QStringList>

namespace moxil {

namespace messagesplit {
inline constexpr int partLength = 1000;
inline constexpr int softCutFloor = 700;
inline constexpr int maxParts = 3;
inline constexpr int composerLimit = 3000;
inline constexpr int warningLength = 2550; // 85 % of the composer's limit
} // namespace messagesplit

// Every part the text needs, however many.
QStringList splitMessageParts(const QString &text);

// What the composer's counter shows for the field's text.
struct ComposerCount {
    int length = 0; // units typed
    int parts = 0; // messages the send would make of the trimmed text
    bool visible = false;
    bool showsParts = false; // the text is longer than one part
    bool warning = false; // past 85 % of the limit, or more parts than may be sent
    bool tooManyParts = false;
};
ComposerCount composerCount(const QString &fieldText);

} // namespace moxil
