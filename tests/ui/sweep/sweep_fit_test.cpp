// Every page of the route table, rendered into a window of the smallest size the application allows (360x560),
// keeps the window at that size and fits its width: nothing needs horizontal scrolling and no widget reaches
// past the window's edges. The same holds in a language with longer words (German) and in a right-to-left one
// (Arabic), where a text that neither wraps nor elides widens the page.

#include "ui/sweep/sweep_app.h"
#include "ui/sweep/sweep_layout_checks.h"
#include "ui/sweep/sweep_routes.h"

#include <QSet>
#include <QWidget>

#include <algorithm>

#include <gtest/gtest.h>

namespace moxil::test {
namespace {

class SweepFit : public ::testing::TestWithParam<SweepRoute> { };

void expectFits(SweepApp &app, const SweepLook &look)
{
    EXPECT_EQ(app.window().size(), look.size);
    const QSize minimum = app.window().minimumSizeHint().expandedTo(app.window().minimumSize());
    EXPECT_LE(minimum.width(), look.size.width()) << "the page asks for a wider window";
    EXPECT_LE(minimum.height(), look.size.height()) << "the page asks for a taller window";
    EXPECT_EQ(app.grab().size(), look.size);
    for (const QString &fault : sidewaysFaults(app.window()))
        ADD_FAILURE() << fault.toStdString();
}

TEST_P(SweepFit, KeepsTheSmallestWindowAndNeedsNoSidewaysScrolling)
{
    SweepApp &app = SweepApp::instance();
    ASSERT_TRUE(app.isReady()) << app.failure();
    const SweepLook look; // 360x560, light, English
    QString error;
    ASSERT_TRUE(app.open(GetParam(), look, error)) << error.toStdString();
    {
        SCOPED_TRACE("opened in the smallest window");
        expectFits(app, look);
    }

    // Once the page was shown in the desktop layout, the smallest window still fits it.
    SweepLook desktop = look;
    desktop.size = QSize(1280, 800);
    ASSERT_TRUE(app.open(GetParam(), desktop, error)) << error.toStdString();
    ASSERT_TRUE(app.open(GetParam(), look, error)) << error.toStdString();
    {
        SCOPED_TRACE("opened in the smallest window after the desktop layout");
        expectFits(app, look);
    }

    // Longer and right-to-left texts: the width is what they change, so only that is checked, on the same app.
    for (const QString language : { QStringLiteral("de"), QStringLiteral("ar") }) {
        SCOPED_TRACE(QStringLiteral("opened in the smallest window in %1").arg(language).toStdString());
        SweepLook translated = look;
        translated.language = language;
        ASSERT_TRUE(app.open(GetParam(), translated, error)) << error.toStdString();
        EXPECT_EQ(app.window().size(), translated.size);
        for (const QString &fault : sidewaysFaults(app.window()))
            ADD_FAILURE() << fault.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, SweepFit, ::testing::ValuesIn(sweepRouteList()),
    [](const ::testing::TestParamInfo<SweepRoute> &info) { return sweepRouteName(info.param); });

// The list above comes from the route table: every page of it is swept, with arguments of every kind.
TEST(SweepRoutes, CoverEveryPageOfTheRouteTable)
{
    const QList<SweepRoute> swept = sweepRoutes();
    const QList<QString> pages = routeTablePageNames();
    ASSERT_FALSE(pages.isEmpty());
    for (const QString &name : pages) {
        const bool covered
            = std::any_of(swept.begin(), swept.end(), [&](const SweepRoute &route) { return route.routeName == name; });
        EXPECT_TRUE(covered) << name.toStdString();
    }
    // Ids are unique, so every route is a test of its own.
    QSet<QString> ids;
    for (const SweepRoute &route : swept)
        EXPECT_TRUE(!ids.contains(route.id) && (ids.insert(route.id), true)) << route.id.toStdString();
}

} // namespace
} // namespace moxil::test
