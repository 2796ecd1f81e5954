#pragma once

// The reply form of a message's content: "> @" author ": " quoted text, a line feed, then the typed text.
// A content that breaks the form anywhere is not a reply and is shown whole.

#include <QString>

#include <optional>

namespace moxil {

struct ParsedReply {
    QString author;
    QString quotedText; // never spans lines; further ": " stay in it
    QString body; // after the first line feed, white space at its start removed

    bool operator==(const ParsedReply &) const = default;
};

std::optional<ParsedReply> parseReply(const QString &content);

// What the bubble, the pinned banner, the reply bar and the copy entry show of a content: the part after the
// first line feed (leading white space removed) when the content starts with "> @" and has a line feed,
// otherwise the whole content.
QString messageBody(const QString &content);

} // namespace moxil
