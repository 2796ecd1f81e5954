// Every focusable control shows that it has the focus, in both themes: buttons (which the style sheet draws
// flat) through the theme's focus ring, fields through their own border.

#include "core/theme/focus_ring.h"
#include "ui/keyboard/keyboard_test_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

#include <functional>

namespace moxil {
namespace {

using test::KeyboardTestWindow;

// Each case pairs a name, used in the failure trace, with a factory that builds one control under
// the row it is given.
struct ControlCase {
    const char *name;
    std::function<QWidget *(QWidget *parent)> make;
};

// The buttons differ only by their "variant" property, so each style of button the theme draws
// gets its own check.
const ControlCase controlCases[] = {
    { "filled button", [](QWidget *p) { return new QPushButton(QStringLiteral("Send"), p); } },
    { "text button",
        [](QWidget *p) {
            auto *b = new QPushButton(QStringLiteral("Cancel"), p);
            b->setProperty("variant", QStringLiteral("text"));
            return b;
        } },
    { "outlined button",
        [](QWidget *p) {
            auto *b = new QPushButton(QStringLiteral("Change"), p);
            b->setProperty("variant", QStringLiteral("outlined"));
            return b;
        } },
    { "tool button",
        [](QWidget *p) {
            auto *b = new QToolButton(p);
            b->setText(QStringLiteral("T"));
            // Tool buttons are given StrongFocus so that the Tab from the start field reaches
            // them.
            b->setFocusPolicy(Qt::StrongFocus);
            return b;
        } },
    { "round tool button with its own sheet",
        [](QWidget *p) {
            auto *b = new QToolButton(p);
            b->setText(QStringLiteral("S"));
            b->setFixedSize(44, 44);
            b->setFocusPolicy(Qt::StrongFocus);
            // A sheet set on the widget itself sits over the theme's sheet; the ring must still
            // show around this round button.
            b->setStyleSheet(QStringLiteral("QToolButton { background: #2196F3; border-radius: 22px; border: none; }"));
            return b;
        } },
    { "check box", [](QWidget *p) { return new QCheckBox(QStringLiteral("Permanent"), p); } },
};

TEST(FocusRingTest, TabFocusShowsOnEveryKindOfControlInBothThemes)
{
    // Each theme and control gets a window of its own, so no focus or ring from the case before
    // can change the pictures.
    for (const bool dark : { false, true }) {
        for (const ControlCase &control : controlCases) {
            SCOPED_TRACE(std::string(control.name) + (dark ? " dark" : " light"));
            KeyboardTestWindow w(dark);
            auto *row = new QWidget(w.window.get());
            auto *rowLayout = new QHBoxLayout(row);
            // The 16-pixel margins leave room round the control, so a ring drawn outside its edge
            // still falls within the grabbed area.
            rowLayout->setContentsMargins(16, 16, 16, 16);
            QWidget *widget = control.make(row);
            rowLayout->addWidget(widget);
            rowLayout->addStretch();
            w.layout->addWidget(row);
            w.layout->addStretch();
            ASSERT_TRUE(w.show());

            // The control's rectangle in window coordinates, grown by 6 pixels on each side: a
            // 90x30 button at (16, 16) gives a 102x42 area from (10, 10).
            const QRect area = QRect(widget->mapTo(w.window.get(), QPoint(0, 0)), widget->size()).adjusted(-6, -6, 6, 6);
            const QImage unfocused = w.grab(area);
            // The start field has the focus after show, and the row's control is next in Tab
            // order.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_TRUE(test::eventually([widget] { return widget->hasFocus(); }));
            const QImage focused = w.grab(area);
            // A ring around a control is well over a hundred pixels, whatever its size.
            EXPECT_GT(KeyboardTestWindow::differingPixels(unfocused, focused), 100);

            // And it goes with the focus.
            QTest::keyClick(widget, Qt::Key_Backtab);
            // Backtab sends the focus back to the start field; the picture must then match the
            // unfocused one exactly, so the ring leaves nothing behind.
            ASSERT_TRUE(test::eventually([&w] { return w.start->hasFocus(); }));
            EXPECT_EQ(KeyboardTestWindow::differingPixels(unfocused, w.grab(area)), 0);
        }
    }
}

TEST(FocusRingTest, FollowsItsControlAndLeavesControlsThatShowTheirOwnFocus)
{
    KeyboardTestWindow w(false);
    auto *button = new QPushButton(QStringLiteral("Go"), w.window.get());
    auto *own = new QPushButton(QStringLiteral("Own"), w.window.get());
    // A control marked this way gets no ring target when it takes the focus, as the end of this
    // test checks.
    markOwnFocus(own);
    w.layout->addWidget(button);
    w.layout->addWidget(own);
    w.layout->addStretch();
    ASSERT_TRUE(w.show());
    // A field shows its focus by its border: no ring.
    ASSERT_TRUE(FocusRing::current() == nullptr || FocusRing::current()->target() == nullptr);

    // Tab from the start field reaches the plain button, which comes first in the layout.
    QTest::keyClick(w.start, Qt::Key_Tab);
    ASSERT_TRUE(test::eventually([button] { return button->hasFocus(); }));
    ASSERT_NE(FocusRing::current(), nullptr);
    EXPECT_EQ(FocusRing::current()->target(), button);
    EXPECT_TRUE(FocusRing::current()->geometry().contains(button->geometry()));

    // Moved with its control.
    button->setFixedHeight(button->height() + 20);
    // A taller button and a gap above it change the button's geometry once the layout runs; the
    // wait below needs both the move and a ring that still contains the button.
    w.layout->insertSpacing(0, 30);
    const QRect before = button->geometry();
    ASSERT_TRUE(test::eventually([button, before] {
        return button->geometry() != before && FocusRing::current()->geometry().contains(button->geometry());
    }));

    QTest::keyClick(button, Qt::Key_Tab);
    ASSERT_TRUE(test::eventually([own] { return own->hasFocus(); }));
    // The ring is still current after the focus goes to the marked button, but with no target and
    // hidden.
    EXPECT_EQ(FocusRing::current()->target(), nullptr);
    EXPECT_FALSE(FocusRing::current()->isVisible());
}

// The ring is kept inside its control's container. A control laid out taller before its container grew (a
// language with taller text) gets its whole ring once the container has grown round it.
TEST(FocusRingTest, GrowsWithTheContainerThatGrowsRoundItsControl)
{
    KeyboardTestWindow w(false);
    auto *container = new QWidget(w.window.get());
    container->setFixedSize(200, 30);
    auto *button = new QPushButton(QStringLiteral("Read all"), container);
    // At 50 pixels the button is taller than its 30-pixel container, so the ring is first checked
    // to end no lower than the container's bottom row.
    button->setGeometry(10, 0, 120, 50); // taller than its container for now
    w.layout->addWidget(container);
    w.layout->addStretch();
    ASSERT_TRUE(w.show());
    QTest::keyClick(w.start, Qt::Key_Tab);
    ASSERT_TRUE(test::eventually([button] { return button->hasFocus(); }));
    ASSERT_NE(FocusRing::current(), nullptr);
    ASSERT_EQ(FocusRing::current()->target(), button);
    ASSERT_LE(FocusRing::current()->geometry().bottom(), container->rect().bottom()) << "cut at the container's edge";

    // At 80 pixels the container holds the whole 50-pixel button, so the ring must grow until it
    // contains the button.
    container->setFixedSize(200, 80);
    EXPECT_TRUE(test::eventually([button] { return FocusRing::current()->geometry().contains(button->geometry()); }))
        << "the ring ends at y " << FocusRing::current()->geometry().bottom() << ", the control at "
        << button->geometry().bottom();
}

} // namespace
} // namespace moxil
