/*
 * Exercises the transient bar helpers only from outside: showTransientBar is given a context
 * widget, and currentTransientBar finds the bar again from that widget's window. Each bar is
 * recognised by its object name "transientBar" and its message by a child label named
 * "transientBarText". The tests cover where the bar is placed and how it follows a resize, one bar
 * replacing another with the old one deleted later, a bar going away after its duration, and a
 * null context that must create no widget at all.
 */
#include "presentation/widgets/transient_bar.h"

#include "support/wait.h"

#include <QApplication>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace moxil {
namespace {

// Reads the message from the bar's named child label. It returns an empty string when no such
// label exists, so a bar built differently fails the text checks instead of dereferencing null.
QString barText(QWidget *bar)
{
    auto *label = bar->findChild<QLabel *>(QStringLiteral("transientBarText"));
    return label ? label->text() : QString();
}

// The bar is requested for a child button, yet must end up as a direct child of the button's
// window: centred horizontally, in the lower half, fully inside, and not taking focus.
TEST(TransientBarTest, ShowsAtTheBottomCentreAboveTheContent)
{
    QWidget window;
    window.resize(800, 600);
    auto *layout = new QVBoxLayout(&window);
    auto *button = new QPushButton(QStringLiteral("content"), &window);
    layout->addWidget(button);
    window.show();

    showTransientBar(button, QStringLiteral("Saved"));
    QWidget *bar = currentTransientBar(&window);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), QStringLiteral("transientBar"));
    EXPECT_EQ(bar->parentWidget(), &window); // placed in the button's window
    EXPECT_EQ(barText(bar), QStringLiteral("Saved"));
    EXPECT_TRUE(bar->isVisible());
    // With the window 800 pixels wide, the bar's centre must be at 400 give or take one pixel,
    // which leaves room for rounding on an odd bar width.
    EXPECT_NEAR(bar->geometry().center().x(), window.width() / 2, 1);
    EXPECT_GT(bar->geometry().top(), window.height() / 2);
    EXPECT_LE(bar->geometry().bottom(), window.height());
    EXPECT_EQ(window.children().last(), bar); // raised above the content
    EXPECT_EQ(bar->focusPolicy(), Qt::NoFocus);

    // After resizing to 400 x 300 and letting the resulting events run, the bar must have moved
    // with the window: centre near 200 and bottom no lower than 300.
    window.resize(400, 300);
    QCoreApplication::processEvents();
    EXPECT_NEAR(bar->geometry().center().x(), 200, 1);
    EXPECT_LE(bar->geometry().bottom(), 300);
}

TEST(TransientBarTest, ANewBarReplacesTheOneShown)
{
    QWidget window;
    window.resize(800, 600);
    window.show();

    showTransientBar(&window, QStringLiteral("first"), { TransientBarKind::Error });
    // A QPointer is kept because the first bar is expected to be deleted later, and only a guarded
    // pointer can show afterwards whether that has happened.
    QPointer<QWidget> first = currentTransientBar(&window);
    showTransientBar(&window, QStringLiteral("second"), { TransientBarKind::Success });
    QWidget *second = currentTransientBar(&window);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.data());
    EXPECT_EQ(barText(second), QStringLiteral("second"));

    // The replaced bar disappears through deferred deletion, so pending deferred deletes are
    // flushed before checking that it is gone and that the window holds exactly one bar.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(window.findChildren<QWidget *>(QStringLiteral("transientBar")).size(), 1);
}

TEST(TransientBarTest, DisappearsAfterItsDuration)
{
    QWidget window;
    window.resize(600, 400);
    window.show();

    // The options carry the kind and then a duration of 50, short enough for test::eventually to
    // see the bar deleted while it waits.
    showTransientBar(&window, QStringLiteral("brief"), { TransientBarKind::Default, 50 });
    QPointer<QWidget> bar = currentTransientBar(&window);
    ASSERT_FALSE(bar.isNull());
    ASSERT_TRUE(test::eventually([&] { return bar.isNull(); }));
    // Once the bar has expired, the lookup on its window must report none rather than a dangling
    // bar.
    EXPECT_EQ(currentTransientBar(&window), nullptr);
}

TEST(TransientBarTest, NullContextDoesNothing)
{
    // A window that is open and active: a bar without a context must not land on it, nor on a window of its own.
    QWidget window;
    window.resize(600, 400);
    window.show();
    window.activateWindow();
    // Counts bars across every widget in the application, matched by object name and message, so a
    // bar placed on any window, including a new top-level one, would be counted.
    const auto barsNamed = [](const QString &text) {
        qsizetype count = 0;
        for (QWidget *widget : QApplication::allWidgets()) {
            if (widget->objectName() == QLatin1String("transientBar") && barText(widget) == text)
                ++count;
        }
        return count;
    };
    // Snapshots of all widgets and all top-level windows, taken before the call, against which any
    // widget it creates would show.
    const qsizetype widgetsBefore = QApplication::allWidgets().size();
    const QWidgetList windowsBefore = QApplication::topLevelWidgets();

    showTransientBar(nullptr, QStringLiteral("nowhere"));
    // Queued work is drained first, so a bar that would be created only from a posted event is
    // still caught by the checks below.
    ASSERT_TRUE(test::drainQueued());
    EXPECT_EQ(barsNamed(QStringLiteral("nowhere")), 0);
    EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore);
    EXPECT_EQ(QApplication::topLevelWidgets(), windowsBefore);
    EXPECT_EQ(currentTransientBar(&window), nullptr);
    EXPECT_EQ(currentTransientBar(nullptr), nullptr);

    // The same call with the window as its context does show a bar, which the counts above would have seen.
    showTransientBar(&window, QStringLiteral("here"));
    // The control case proves that the counting lambda and the widget total do detect a real bar.
    EXPECT_EQ(barsNamed(QStringLiteral("here")), 1);
    EXPECT_GT(QApplication::allWidgets().size(), widgetsBefore);
}

} // namespace
} // namespace moxil
