// Combo boxes and spin boxes under the application's wheel guard: without the focus a wheel turn is left to
// the page (the value stays, the turn goes on to the parents); with the focus the turn changes the value.

#include "presentation/widgets/wheel_focus_guard.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace moxil {
namespace {

bool turn(QWidget *widget)
{
    const QPointF at = QRectF(widget->rect()).center();
    QWheelEvent wheel(
        at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    return wheel.isAccepted();
}

TEST(WheelFocusGuard, OnlyAFocusedChoiceTakesTheWheel)
{
    installWheelFocusGuard(*qApp);
    installWheelFocusGuard(*qApp); // once is enough; a second call adds nothing
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *combo = new QComboBox;
    combo->addItems({ QStringLiteral("English"), QStringLiteral("Nederlands"), QStringLiteral("Norsk") });
    auto *spin = new QSpinBox;
    spin->setRange(0, 100);
    spin->setValue(50);
    auto *other = new QLineEdit;
    layout->addWidget(combo);
    layout->addWidget(spin);
    layout->addWidget(other);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    struct Case {
        const char *name;
        QWidget *target;
        std::function<int()> value;
    };
    for (const Case &c : { Case { "combo box", combo, [combo] { return combo->currentIndex(); } },
             Case { "spin box", spin, [spin] { return spin->value(); } } }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.target->focusPolicy(), Qt::StrongFocus) << "the wheel gives no focus";
        other->setFocus();
        const int before = c.value();
        EXPECT_FALSE(turn(c.target)) << "left to the page";
        EXPECT_EQ(c.value(), before);
        c.target->setFocus();
        ASSERT_TRUE(c.target->hasFocus());
        EXPECT_TRUE(turn(c.target));
        EXPECT_NE(c.value(), before) << "a focused choice takes the wheel";
    }
    QApplication::setActiveWindow(nullptr);
}

} // namespace
} // namespace moxil
