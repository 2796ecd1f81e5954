// Following the system's light or dark setting while the program runs: the platform's palette is read anew
// after the theme replaced the application palette, and a ThemeChange sent to a top-level window (as Qt sends
// a system switch) re-applies the theme for every widget, once per switch.

#include "core/theme/app_theme.h"
#include "core/theme/system_theme_follower.h"
#include "support/wait.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace moxil {
namespace {

class SystemThemeTest : public ::testing::Test {
protected:
    void SetUp() override { saved = qgetenv("MOXIL_THEME"); }
    void TearDown() override
    {
        if (saved.isNull())
            qunsetenv("MOXIL_THEME");
        else
            qputenv("MOXIL_THEME", saved);
        AppTheme::apply(*qApp, false);
    }

    QByteArray saved;
};

TEST_F(SystemThemeTest, ThePlatformPaletteIsReadAnewAfterTheThemeReplacedIt)
{
    qunsetenv("MOXIL_THEME");
    const QColor platformWindow = AppTheme::platformPalette().color(QPalette::Window);
    for (const bool dark : { true, false, true }) {
        AppTheme::apply(*qApp, dark);
        const QPalette ours = dark ? AppTheme::dark().palette : AppTheme::light().palette;
        // The offscreen platform's own palette, not the theme's...
        EXPECT_EQ(AppTheme::platformPalette().color(QPalette::Window), platformWindow);
        EXPECT_FALSE(AppTheme::systemPrefersDark()); // the offscreen platform is light
        // ...and reading it leaves the theme's palette in place.
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), ours.color(QPalette::Window));
        EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), ours.color(QPalette::Highlight));
    }
}

TEST_F(SystemThemeTest, ASwitchSentToTheWindowReachesEveryWidgetOnce)
{
    qputenv("MOXIL_THEME", "light");
    AppTheme::apply(*qApp, false);
    QWidget window;
    auto *inside = new QWidget(&window);
    window.resize(200, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SystemThemeFollower follower;
    QSignalSpy applied(&follower, &SystemThemeFollower::themeApplied);

    for (const bool dark : { true, false }) {
        SCOPED_TRACE(dark ? "to dark" : "to light");
        qputenv("MOXIL_THEME", dark ? "dark" : "light");
        const qsizetype before = applied.size();
        // One switch reaches the window and its widget: both events together apply the theme once.
        QEvent change(QEvent::ThemeChange);
        QCoreApplication::sendEvent(window.windowHandle(), &change);
        QCoreApplication::sendEvent(&window, &change);
        ASSERT_TRUE(QTest::qWaitFor([&] { return AppTheme::isDark() == dark; }, 5000));
        ASSERT_TRUE(test::settled());
        EXPECT_EQ(applied.size(), before + 1);
        const QPalette expected = dark ? AppTheme::dark().palette : AppTheme::light().palette;
        EXPECT_EQ(inside->palette().color(QPalette::Window), expected.color(QPalette::Window));
    }

    // A change event without a switch of the setting leaves the theme alone.
    QEvent change(QEvent::ThemeChange);
    QCoreApplication::sendEvent(window.windowHandle(), &change);
    ASSERT_TRUE(test::settled());
    EXPECT_EQ(applied.size(), 2);
}

} // namespace
} // namespace moxil
