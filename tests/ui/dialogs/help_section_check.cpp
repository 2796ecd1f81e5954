/*
 * Walks every section tile of an open help dialog and turns each problem into a readable line: a
 * missing title or body label, a label shorter than heightForWidth at its current width, a label
 * reaching past its tile, or a scroll range that stops before the last tile's bottom. An empty
 * result means every section is whole.
 */
#include "ui/dialogs/help_section_check.h"

#include "presentation/widgets/dialogs/help_dialog.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace moxil::test {

QStringList helpSectionFaults(const QWidget &card)
{
    QStringList faults;
    const auto *scroll = card.findChild<QScrollArea *>(QStringLiteral("helpDialogScroll"));
    const auto tiles = card.findChildren<HelpSectionTile *>();
    // Returns one fault rather than an empty list, so a dialog that is missing never passes.
    if (!scroll || tiles.isEmpty())
        return { QStringLiteral("no help dialog with sections") };
    for (const HelpSectionTile *tile : tiles) {
        for (const char *part : { "helpSectionTitle", "helpSectionBody" }) {
            const auto *label = tile->findChild<QLabel *>(QLatin1String(part));
            const QString where = QStringLiteral("%1 of \"%2\"").arg(QLatin1String(part), tile->section().title);
            if (!label) {
                faults << where + QStringLiteral(" is missing");
                continue;
            }
            const int needed = label->heightForWidth(label->width());
            if (label->height() < needed)
                faults << QStringLiteral("%1 is %2 px high, its text needs %3 at %4 px")
                              .arg(where)
                              .arg(label->height())
                              .arg(needed)
                              .arg(label->width());
            // bottom() is inclusive, so a label ending at tile height − 1 still fits.
            if (label->geometry().bottom() >= tile->height())
                faults << where + QStringLiteral(" reaches past its tile");
        }
    }
    const QWidget *last = tiles.last();
    const int sectionsBottom = last->mapTo(scroll->widget(), QPoint(0, last->height())).y();
    // The scroll maximum plus the viewport height is how far the content can be seen; for example
    // 300 + 400 = 700 must reach sectionsBottom.
    if (scroll->verticalScrollBar()->maximum() + scroll->viewport()->height() < sectionsBottom)
        faults << QStringLiteral("the list does not scroll as far as its last section");
    return faults;
}

} // namespace moxil::test
