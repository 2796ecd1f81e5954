/*
 * Reports each reason a navigation item's drawn label cannot be read whole, one message per fault.
 * navigationLabelFaults takes the label the item reports through shownLabel and checks for
 * elision, one or two lines, a pixel size from 9 to 12, a rectangle inside the button, and lines
 * no wider than that rectangle. The text check runs only for an unelided label with lines.
 * readsAsText accepts one line equal to the text, or two lines that are joined by a space, split
 * at a soft hyphen with a hyphen drawn, or split between characters of a spaceless script.
 */
#include "ui/layout/navigation_label_check.h"

#include "presentation/shell/navigation_bars.h"

#include <QFontMetrics>

namespace moxil::test {

namespace {

// The bar's label size and the smallest a label is still read at.
constexpr int kLabelSize = 12;
constexpr int kLegibleSize = 9;
// U+00AD, the soft hyphen: an invisible break point, removed from the text before any comparison.
constexpr QChar kSoftHyphen(0x00AD);

bool writtenWithoutSpaces(QChar c)
{
    switch (c.script()) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Thai:
        return true;
    default:
        return false;
    }
}

// Whether two lines read as `text`, broken where its language allows.
bool readsAsText(const QStringList &lines, const QString &text)
{
    const QString plain = QString(text).remove(kSoftHyphen);
    if (lines.size() == 1)
        return lines.first() == plain;
    const QString &first = lines.at(0);
    const QString &second = lines.at(1);
    if (first + QLatin1Char(' ') + second == plain)
        return true;
    // Each soft hyphen is tried as the break. For a text "ab<SHY>cd", the lines "ab-" and "cd"
    // match; other soft hyphens on either side are dropped before comparing.
    for (qsizetype at = text.indexOf(kSoftHyphen); at >= 0; at = text.indexOf(kSoftHyphen, at + 1)) {
        if (first == QString(text.left(at)).remove(kSoftHyphen) + QLatin1Char('-')
            && second == QString(text.mid(at + 1)).remove(kSoftHyphen))
            return true;
    }
    // The last case joins the lines with no space, and the characters on both sides of the break
    // must belong to a spaceless script. A Latin word split mid-word therefore fails.
    return first + second == plain && !first.isEmpty() && !second.isEmpty() && writtenWithoutSpaces(first.back())
        && writtenWithoutSpaces(second.front());
}

} // namespace

QStringList navigationLabelFaults(const NavigationBarItem &item)
{
    QStringList faults;
    const NavigationBarItem::Label label = item.shownLabel();
    const QString name = item.text();
    if (label.elided)
        faults << QStringLiteral("\"%1\" is cut to \"%2\"").arg(name, label.lines.join(QLatin1Char('|')));
    if (label.lines.isEmpty() || label.lines.size() > 2)
        faults << QStringLiteral("\"%1\" takes %2 lines").arg(name).arg(label.lines.size());
    if (label.font.pixelSize() < kLegibleSize || label.font.pixelSize() > kLabelSize)
        faults << QStringLiteral("\"%1\" is set at %2 px").arg(name).arg(label.font.pixelSize());
    if (!item.rect().contains(label.rect))
        faults << QStringLiteral("\"%1\" is drawn outside its button").arg(name);
    const QFontMetrics metrics(label.font);
    for (const QString &line : label.lines) {
        if (metrics.horizontalAdvance(line) > label.rect.width())
            faults << QStringLiteral("\"%1\" is wider than its room").arg(line);
    }
    if (!label.elided && !label.lines.isEmpty() && !readsAsText(label.lines, name))
        faults << QStringLiteral("\"%1\" is set as \"%2\"").arg(name, label.lines.join(QLatin1Char('|')));
    return faults;
}

} // namespace moxil::test
