// The composer's emoji palette (also the options sheet's reaction grid) fits its rows to the width: in the
// narrowest window every one of its emoji lies inside the visible width and can be clicked.

#include "presentation/pages/chat/emoji_palette.h"

#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace moxil {
namespace {

TEST(EmojiPaletteTest, EveryEmojiCanBePickedAtEveryWidth)
{
    // The narrow window's smallest and usual widths, and a wide one.
    for (const int width : { 360, 420, 700 }) {
        SCOPED_TRACE(width);
        EmojiPalette palette(250, 22);
        palette.resize(width, 250);
        palette.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
        QCoreApplication::processEvents();

        auto *scroll = palette.findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        const QWidget *viewport = scroll->viewport();
        const QList<QToolButton *> cells = palette.findChildren<QToolButton *>();
        ASSERT_EQ(cells.size(), chatPaletteEmoji().size());
        for (QToolButton *cell : cells) {
            const QRect box(cell->mapTo(viewport, QPoint(0, 0)), cell->size());
            EXPECT_GE(box.left(), 0) << cell->objectName().toStdString();
            EXPECT_LE(box.right(), viewport->width() - 1) << cell->objectName().toStdString();
        }
        EXPECT_LE(palette.columns(), 10);
        // A cell at the far end of a row is really under the mouse there.
        QToolButton *last = palette.findChild<QToolButton *>(QStringLiteral("emojiCell%1").arg(palette.columns() - 1));
        ASSERT_NE(last, nullptr);
        QSignalSpy chosen(&palette, &EmojiPalette::emojiChosen);
        QTest::mouseClick(last, Qt::LeftButton);
        ASSERT_EQ(chosen.size(), 1);
        EXPECT_EQ(chosen.first().first().toString(), chatPaletteEmoji().at(palette.columns() - 1));
    }
}

} // namespace
} // namespace moxil
