#include "core/utils/text_cut.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace moxil {

qsizetype wholeCharacterCut(const QString &text, qsizetype position)
{
    position = std::clamp<qsizetype>(position, 0, text.size());
    if (position == 0 || position == text.size())
        return position;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    if (finder.isAtBoundary())
        return position;
    const qsizetype previous = finder.toPreviousBoundary();
    if (previous > 0)
        return previous;
    // A single cluster longer than the room: at least never leave half of a surrogate pair behind.
    return text.at(position - 1).isHighSurrogate() ? position - 1 : position;
}

QString leftWhole(const QString &text, qsizetype maxUnits)
{
    if (text.size() <= maxUnits)
        return text;
    return text.left(wholeCharacterCut(text, maxUnits));
}

} // namespace moxil
