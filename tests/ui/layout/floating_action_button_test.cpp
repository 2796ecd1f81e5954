// The narrow layout's create button is drawn in the theme's primary colour, and follows a theme change while
// it is shown.

#include "presentation/shell/shell.h"
#include "core/theme/app_theme.h"
#include "ui/support/saved_app_look.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QScopeGuard>
#include <QStyle>

#include <gtest/gtest.h>

namespace moxil {
namespace {

TEST(FloatingActionButtonTest, CircleFollowsThePrimaryColourOfEachTheme)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    const test::SavedAppLook savedLook; // other tests run with the platform's look

    AppTheme::apply(*app, false);
    // Away from the window's corner, where the offscreen pointer rests and would show the hover tone.
    QWidget window;
    window.resize(300, 300);
    QWidget *fab = shellFloatingActionButton(QStringLiteral("/chats"));
    ASSERT_TRUE(fab);
    fab->setParent(&window);
    fab->move(200, 200);
    window.show();
    ASSERT_FALSE(fab->underMouse());
    // Sampled inside the circle, clear of the plus in its middle.
    const QPoint inside(10, fab->height() / 2);
    for (bool dark : { false, true, false }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppTheme::apply(*app, dark);
        QCoreApplication::processEvents();
        const ColorScheme &scheme = dark ? AppTheme::darkScheme() : AppTheme::lightScheme();
        const QImage image = fab->grab().toImage();
        EXPECT_EQ(image.pixelColor(inside).rgb(), scheme.primary.rgb());
        // The corner lies outside the circle.
        EXPECT_NE(image.pixelColor(0, 0).rgb(), scheme.primary.rgb());
    }
    EXPECT_NE(AppTheme::lightScheme().primary, AppTheme::darkScheme().primary);
}

} // namespace
} // namespace moxil
