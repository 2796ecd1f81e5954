/*
 * Tests the point editor's emoji grid and palette picker widgets. It checks the emoji catalogue's
 * size and content, and how the grid's column count and its three-row fold follow the width. It
 * also covers hit-testing of round cells separated by gaps, the click signals, reversing the fold
 * animation midway, right-to-left filling, and matching a swatch by full colour value. Each test
 * builds its own widget, after the fixture has loaded the English localisations. Geometry checks
 * first resize the widget to heightForWidth, so cell rects are read at a known size.
 */
#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/emoji_grid_widget.h"
#include "presentation/widgets/emoji_list.h"
#include "presentation/widgets/palette_color_picker.h"
#include "support/wait.h"

#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace moxil {
namespace {

class EditorPickersTest : public ::testing::Test {
protected:
    void SetUp() override { AppLocalizations::load(QStringLiteral("en")); }
};

TEST_F(EditorPickersTest, EmojiListHoldsDistinctWholeEntriesWithJoinersRestored)
{
    const QStringList &all = EmojiList::all();
    // The exact count of 1082 also drives the expanded-height sum in the fold test below.
    ASSERT_EQ(all.size(), 1082);
    // Building a set and comparing its size with the list proves that no entry repeats.
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), all.size());
    EXPECT_EQ(all.first(), QString::fromUtf8("😀"));
    // Entry 19 ends in the presentation selector; 226 is the swimmer, where the given entries end.
    EXPECT_EQ(all.at(18), QString::fromUtf8("☺️"));
    EXPECT_EQ(all.at(225), QString::fromUtf8("🏊"));
    // Joiner sequences are single entries with their U+200D (health worker, people holding hands).
    EXPECT_EQ(EmojiList::indexOf(QString::fromUtf8("\U0001F9D1\u200D\u2695\uFE0F")), 189);
    EXPECT_GE(EmojiList::indexOf(QString::fromUtf8("\U0001F9D1\u200D\U0001F91D\u200D\U0001F9D1")), 0);
    // The same health-worker sequence without its U+200D is not found, so lookup compares whole
    // strings.
    EXPECT_EQ(EmojiList::indexOf(QString::fromUtf8("\U0001F9D1\u2695\uFE0F")), -1);
    // A space inside an entry would mean two emoji had been fused into one entry; this loop rules
    // that out.
    for (const QString &e : all)
        EXPECT_FALSE(e.contains(QLatin1Char(' '))) << e.toStdString();
}

TEST_F(EditorPickersTest, ColumnsFollowTheWidth)
{
    struct Case {
        int width;
        int columns;
    };
    // A cell of 44 plus a gap of 8, no gap after the last.
    const Case cases[] = { { -50, 1 }, { 0, 1 }, { 43, 1 }, { 44, 1 }, { 95, 1 }, { 96, 2 }, { 355, 6 }, { 356, 7 },
        { 368, 7 }, { 100000, 999 } };
    // n columns need 44n + 8(n - 1) = 52n - 8 pixels: 96 for two columns, 356 for seven, so 355
    // still gives six. Widths of zero or less give one column, and 100000 is capped at 999.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(EmojiGridWidget::columnsForWidth(c.width), c.columns);
    }
}

TEST_F(EditorPickersTest, ThreeRowsShowAndTheRestFoldsOpen)
{
    EmojiGridWidget grid;
    // At 368 px seven columns fit, and three always-visible rows of them hold 21 cells.
    // heightForWidth here is the collapsed height.
    grid.resize(368, grid.heightForWidth(368));
    grid.show();
    EXPECT_EQ(grid.columns(), 7);
    EXPECT_EQ(grid.alwaysVisibleCount(), 21);
    const int collapsedHeight = grid.heightForWidth(368);

    // A folded cell cannot be hit while collapsed.
    const QRect folded = grid.cellRect(21);
    // Cell 21 still has a rect below the fold, but cellAt refuses it while the grid is collapsed.
    EXPECT_EQ(grid.cellAt(folded.center()), -1);
    EXPECT_EQ(grid.cellAt(grid.cellRect(20).center()), 20);

    grid.toggle();
    EXPECT_TRUE(grid.isExpanded());
    // toggle only starts the animation; heightFactor moves from 0 to 1 and is final only once the
    // animation stops.
    ASSERT_TRUE(test::eventually([&] { return !grid.isAnimating(); }));
    EXPECT_DOUBLE_EQ(grid.heightFactor(), 1.0);
    // This division rounds up: the 1061 hidden cells in rows of 7 make 152 rows, 151 full ones and
    // one of four.
    const int rowsOfRest = (1082 - 21 + 6) / 7;
    // The growth is one gap before the folded part, plus 152 cells of 44 and 151 gaps of 8: 8 +
    // 6688 + 1208 = 7904.
    EXPECT_EQ(grid.heightForWidth(368) - collapsedHeight, 8 + rowsOfRest * 44 + (rowsOfRest - 1) * 8);
    // The grid is resized to the expanded height so that the folded cells, down to 1081, lie
    // inside the widget.
    grid.resize(368, grid.heightForWidth(368));
    EXPECT_EQ(grid.cellAt(folded.center()), 21);
    EXPECT_EQ(grid.cellAt(grid.cellRect(1081).center()), 1081);
}

TEST_F(EditorPickersTest, NarrowGridShowsOneColumnOfThree)
{
    EmojiGridWidget grid;
    grid.resize(30, grid.heightForWidth(30));
    // Even at 30 px one column is kept, so three rows mean only three visible cells.
    EXPECT_EQ(grid.columns(), 1);
    EXPECT_EQ(grid.alwaysVisibleCount(), 3);
}

TEST_F(EditorPickersTest, ClickReportsTheCellAndMarksOnlyAKnownSelection)
{
    EmojiGridWidget grid;
    grid.resize(368, grid.heightForWidth(368));
    grid.show();
    QSignalSpy picked(&grid, &EmojiGridWidget::emojiSelected);

    grid.setSelectedEmoji(EmojiList::all().at(4));
    EXPECT_EQ(grid.selectedIndex(), 4);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.cellRect(4).center());
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.cellRect(4).center());
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.cellRect(9).center());
    ASSERT_EQ(picked.size(), 3);
    // The selected cell again reports the same value; the grid itself keeps the owner's selection.
    EXPECT_EQ(picked.at(0).at(0).toString(), EmojiList::all().at(4));
    EXPECT_EQ(picked.at(1).at(0).toString(), EmojiList::all().at(4));
    EXPECT_EQ(picked.at(2).at(0).toString(), EmojiList::all().at(9));
    EXPECT_EQ(grid.selectedIndex(), 4);

    // Gaps between cells and the corners of a round cell are no target.
    const QRect cell = grid.cellRect(0);
    // topRight + (4, 10) lands in the 8 px gap right of cell 0. topLeft + (1, 1) is a square
    // corner outside the round cell.
    EXPECT_EQ(grid.cellAt(cell.topRight() + QPoint(4, 10)), -1);
    EXPECT_EQ(grid.cellAt(cell.topLeft() + QPoint(1, 1)), -1);

    // Unknown text, and the joiner sequence without its U+200D, both clear the mark to -1 instead
    // of keeping the old index.
    for (const QString &unknown : { QStringLiteral("x"), QString::fromUtf8("\U0001F9D1\u2695") }) {
        grid.setSelectedEmoji(unknown);
        EXPECT_EQ(grid.selectedIndex(), -1);
    }
    grid.grab(); // painting an unknown selection is fine
}

TEST_F(EditorPickersTest, ToggleTwiceQuicklyEndsCollapsedAndKeepsStateOverNewSelections)
{
    EmojiGridWidget grid;
    grid.resize(368, grid.heightForWidth(368));
    grid.show();
    // A click inside toggleRect opens the fold just as toggle() does.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.toggleRect().center());
    EXPECT_TRUE(grid.isExpanded());
    // The opening held at 60 ms of its 300, whatever the machine's speed: the animation's own time is set.
    auto *opening = grid.findChild<QVariantAnimation *>();
    ASSERT_NE(opening, nullptr);
    ASSERT_EQ(opening->state(), QAbstractAnimation::Running);
    // Pausing and setting the animation's own time fixes the turning point, independent of the
    // event loop.
    opening->pause();
    opening->setCurrentTime(60);
    const qreal reachedBeforeTurn = grid.heightFactor();
    ASSERT_GT(reachedBeforeTurn, 0.0);
    ASSERT_LT(reachedBeforeTurn, 1.0);
    grid.toggle();
    EXPECT_FALSE(grid.isExpanded());
    // The way back starts where the opening stood, not at the end nor at the start.
    EXPECT_NEAR(grid.heightFactor(), reachedBeforeTurn, 1e-9);
    ASSERT_TRUE(test::eventually([&] { return !grid.isAnimating(); }));
    // Reversed from the midway point, the fold runs back down to 0 and not up to 1.
    EXPECT_DOUBLE_EQ(grid.heightFactor(), 0.0);

    // A new selection after setExpanded(true) must not fold the grid again.
    grid.setExpanded(true);
    grid.setSelectedEmoji(EmojiList::all().at(30));
    EXPECT_TRUE(grid.isExpanded());
}

TEST_F(EditorPickersTest, RightToLeftFillsRowsFromTheRight)
{
    EmojiGridWidget grid;
    grid.setLayoutDirection(Qt::RightToLeft);
    grid.resize(368, grid.heightForWidth(368));
    // In right-to-left mode cell 0 ends at 367, the last pixel column of a 368-wide grid.
    // Hit-testing uses the same mirrored rects.
    EXPECT_EQ(grid.cellRect(0).right(), 367);
    EXPECT_EQ(grid.cellAt(grid.cellRect(0).center()), 0);
    EXPECT_EQ(grid.cellAt(grid.cellRect(6).center()), 6);
}

TEST_F(EditorPickersTest, SwatchMarkedByItsFullValue)
{
    struct Case {
        const char *name;
        QColor selected;
        int index;
    };
    const Case cases[] = {
        { "first", QColor(0xE5, 0x39, 0x35), 0 },
        { "last", QColor(0x45, 0x5A, 0x64), 21 },
        { "not in palette", QColor(0x12, 0x34, 0x56), -1 },
        { "palette colour at half alpha", QColor(0xE5, 0x39, 0x35, 0x80), -1 },
        { "none", QColor(), -1 },
    };
    PaletteColorPicker picker;
    // The palette has 22 swatches, so the "last" case at index 21 is the final one.
    ASSERT_EQ(picker.palette().size(), 22);
    // Matching compares the full ARGB value. A palette colour at half alpha and an invalid QColor
    // both give -1.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        picker.setSelectedColor(c.selected);
        EXPECT_EQ(picker.selectedIndex(), c.index);
    }
}

TEST_F(EditorPickersTest, SwatchClickReportsThePaletteColourAgainAndAgain)
{
    PaletteColorPicker picker(PaletteColorPicker::pointCreationPalette());
    picker.resize(200, picker.heightForWidth(200));
    picker.show();
    picker.setSelectedColor(PaletteColorPicker::pointCreationPalette().at(1));
    QSignalSpy picked(&picker, &PaletteColorPicker::colorPicked);
    QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.swatchRect(1).center());
    QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.swatchRect(1).center());
    QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.swatchRect(7).center());
    ASSERT_EQ(picked.size(), 3);
    // rgba() puts alpha in the top byte, so these are opaque colours. This palette has 0xFF2196F3
    // at index 1 and 0xFF607D8B at index 7.
    EXPECT_EQ(picked.at(0).at(0).value<QColor>().rgba(), 0xFF2196F3u);
    EXPECT_EQ(picked.at(1).at(0).value<QColor>().rgba(), 0xFF2196F3u);
    EXPECT_EQ(picked.at(2).at(0).value<QColor>().rgba(), 0xFF607D8Bu);
    // Clicking swatch 7 does not move the mark; like the emoji grid, the picker only reports the
    // click, and the owner sets the selection.
    EXPECT_EQ(picker.selectedIndex(), 1);
    // Rows wrap: 200 px hold four swatches of 36 with gaps of 8.
    EXPECT_GT(picker.swatchRect(4).top(), picker.swatchRect(3).top());
}

} // namespace
} // namespace moxil
