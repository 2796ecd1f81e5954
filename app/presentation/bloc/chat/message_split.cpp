/*
 * Cuts a composed text into the parts sent as separate messages, and derives the composer's
 * counter from that same cut.
 */
#include "presentation/bloc/chat/message_split.h"

#include "core/utils/text_cut.h"

namespace moxil {

QStringList splitMessageParts(const QString &text)
{
    using namespace messagesplit;
    // A text within one part is returned as typed, without trimming.
    if (text.size() <= partLength)
        return { text };
    QStringList parts;
    QString rest = text.trimmed();
    while (!rest.isEmpty()) {
        if (rest.size() <= partLength) {
            parts << rest;
            break;
        }
        qsizetype cut = rest.lastIndexOf(QLatin1Char(' '), partLength);
        // No space at all gives -1 and lands here too: a last space at 650 means a hard cut, while
        // one at 850 ends the part there.
        if (cut <= softCutFloor)
            cut = wholeCharacterCut(rest, partLength);
        const QString part = rest.left(cut).trimmed();
        if (!part.isEmpty())
            parts << part;
        rest = rest.mid(cut).trimmed();
    }
    return parts;
}

ComposerCount composerCount(const QString &fieldText)
{
    using namespace messagesplit;
    ComposerCount count;
    count.length = int(fieldText.size());
    count.visible = count.length > 0;
    const QString trimmed = fieldText.trimmed();
    count.parts = trimmed.isEmpty() ? 0 : int(splitMessageParts(trimmed).size());
    // `length` counts untrimmed units but `parts` uses the trimmed text, so 1001 spaces show parts
    // with a count of 0.
    count.showsParts = count.length > partLength;
    count.tooManyParts = count.parts > maxParts;
    count.warning = count.length > warningLength || count.tooManyParts;
    return count;
}

} // namespace moxil
