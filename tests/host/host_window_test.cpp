// The program's window: its opening place and size, its minimum size, and coming forward when a second start
// hands over a link or asks for the window.
#include "host_window.h"
#include "single_instance.h"

#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using moxil::HostWindow;
using moxil::SingleInstance;

namespace {

TEST(HostWindowTest, OpensCentredOnItsScreenAndKeepsItsMinimumSize)
{
    HostWindow window;
    const QRect available = window.screen()->availableGeometry();
    const QSize expected = QSize(HostWindow::width, HostWindow::height)
                               .boundedTo(available.size())
                               .expandedTo(QSize(HostWindow::minimumWidth, HostWindow::minimumHeight));
    EXPECT_EQ(window.size(), expected);
    EXPECT_LE((window.geometry().center() - available.center()).manhattanLength(), 1);
    EXPECT_EQ(window.minimumSize(), QSize(HostWindow::minimumWidth, HostWindow::minimumHeight));
    // Large enough for the narrow layout (its floating button, bottom bar and sign-in form), far from 70x70.
    EXPECT_GE(HostWindow::minimumWidth, 320);
    EXPECT_GE(HostWindow::minimumHeight, 480);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.resize(70, 70);
    EXPECT_EQ(window.size(), QSize(HostWindow::minimumWidth, HostWindow::minimumHeight));
}

TEST(HostWindowTest, ASecondStartBringsTheWindowForward)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString name = folder.path() + QStringLiteral("/moxil-instance");
    SingleInstance running(name);
    ASSERT_TRUE(running.listen());

    HostWindow window;
    window.followSecondStarts(running);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    struct Case {
        const char *name;
        std::optional<QString> link;
    };
    for (const Case &c :
        { Case { "with a link", QStringLiteral("moxil://alice") }, Case { "without a link", std::nullopt } }) {
        SCOPED_TRACE(c.name);
        window.showMinimized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.isMinimized(); }, 5000));
        ASSERT_TRUE(SingleInstance(name).handOver(c.link));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isMinimized() && window.isActiveWindow(); }, 5000));
    }
}

} // namespace
