#pragma once

// The emoji the editors offer (point editor, profile editor, chat appearance): 1,082 entries in a fixed
// order, each one emoji as the user sees it (zero-width-joiner sequences and presentation selectors kept
// whole). The list is the resource ":/assets/emoji_list.txt", one entry a line, made once by
// tools/emoji/make_emoji_list.py from the Unicode emoji data; it is read on first use and kept.

#include <QStringList>

namespace moxil {

class EmojiList {
public:
    // The whole list; empty only when the resource is missing (logged once).
    static const QStringList &all();

    // Index of `emoji` in all(), or -1 for an emoji that is not offered.
    static int indexOf(const QString &emoji);
};

} // namespace moxil
