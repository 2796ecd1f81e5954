#include "core/theme/app_theme.h"
#include "presentation/widgets/color_picker_widget.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace moxil {
namespace {

const QStringList chatColors = { "#FF6B6B", "#4ECDC4", "#45B7D1", "#96CEB4", "#FFEAA7", "#DDA0DD", "#98D8C8", "#F7DC6F",
    "#BB8FCE", "#85C1E9", "#F8C471", "#82E0AA" };

TEST(ColorPickerWidgetTest, MarksOnlyTheExactSelectedText)
{
    struct Case {
        const char *name;
        std::optional<QString> selected;
        int expectedIndex; // -1: none
    };
    const Case cases[] = {
        { "upper case matches", QStringLiteral("#45B7D1"), 2 },
        { "lower case does not", QStringLiteral("#45b7d1"), -1 },
        { "without # does not", QStringLiteral("45B7D1"), -1 },
        { "no selection", std::nullopt, -1 },
        { "last one", QStringLiteral("#82E0AA"), 11 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ColorPickerWidget picker(chatColors, c.selected);
        for (int i = 0; i < chatColors.size(); ++i)
            EXPECT_EQ(picker.isCircleSelected(i), i == c.expectedIndex) << i;
    }
}

TEST(ColorPickerWidgetTest, FlowsCirclesInRows)
{
    ColorPickerWidget picker(chatColors);
    picker.resize(200, picker.heightForWidth(200)); // four circles a row: 4 * 40 + 3 * 8 = 184
    picker.show();
    EXPECT_EQ(picker.circleAt(0)->geometry(), QRect(0, 0, 40, 40));
    EXPECT_EQ(picker.circleAt(1)->geometry(), QRect(48, 0, 40, 40));
    EXPECT_EQ(picker.circleAt(4)->geometry(), QRect(0, 48, 40, 40));
    EXPECT_EQ(picker.heightForWidth(200), 3 * 40 + 2 * 8);
    EXPECT_EQ(picker.heightForWidth(40), 12 * 40 + 11 * 8);

    // The ring is drawn on the selected circle only.
    picker.setSelectedColor(QStringLiteral("#FF6B6B"));
    const QImage ringed = picker.circleAt(0)->grab().toImage();
    const QImage plain = picker.circleAt(1)->grab().toImage();
    // A 3-px ring inside the 36-px disc (from 2 px below the box's top), in the theme's surface colour.
    const QColor surface = AppTheme::current().surface;
    EXPECT_EQ(QColor(ringed.pixel(20, 4)), surface);
    EXPECT_NE(QColor(plain.pixel(20, 4)), surface);
    EXPECT_EQ(QColor(ringed.pixel(20, 20)), QColor(0xFF, 0x6B, 0x6B));
}

TEST(ColorPickerWidgetTest, FlowsFromTheOtherSideWhenTheDirectionChangesAtTheSameWidth)
{
    ColorPickerWidget picker(chatColors);
    picker.resize(200, picker.heightForWidth(200));
    picker.show();
    ASSERT_EQ(picker.circleAt(0)->geometry(), QRect(0, 0, 40, 40));

    // A language switch to a right-to-left language changes the direction without changing the width.
    picker.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(picker.circleAt(0)->geometry(), QRect(200 - 40, 0, 40, 40));
    EXPECT_EQ(picker.circleAt(1)->geometry(), QRect(200 - 48 - 40, 0, 40, 40));
    EXPECT_EQ(picker.circleAt(4)->geometry(), QRect(200 - 40, 48, 40, 40));
    picker.setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(picker.circleAt(0)->geometry(), QRect(0, 0, 40, 40));
}

TEST(ColorPickerWidgetTest, ATapReportsTheCircleTextAndKeepsNoSelection)
{
    QStringList reported;
    ColorPickerWidget picker(chatColors, QStringLiteral("#FF6B6B"), [&](const QString &c) { reported << c; });
    QSignalSpy spy(&picker, &ColorPickerWidget::colorChanged);
    picker.resize(400, 200);
    picker.show();

    QTest::mouseClick(picker.circleAt(3), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(reported, QStringList { "#96CEB4" });
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.first().first().toString(), QStringLiteral("#96CEB4"));
    EXPECT_TRUE(picker.isCircleSelected(0)) << "the owner decides the selection";
    EXPECT_FALSE(picker.isCircleSelected(3));

    // The circle's corner lies outside the circle.
    QTest::mouseClick(picker.circleAt(3), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(reported.size(), 1);
}

// A window that holds the picker in a vertical layout keeps the smallest window size: the picker's minimum
// does not ask for one colour a row (twelve rows, 568 px).
TEST(ColorPickerWidgetTest, LeavesTheSmallestWindowItsSize)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new ColorPickerWidget(chatColors));
    layout->addStretch(1);
    window.resize(360, 560);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.size(), QSize(360, 560));
    EXPECT_LE(window.minimumSize().height(), 560);
}

} // namespace
} // namespace moxil
