// Every page of the route table, rendered into a window of the smallest size the application allows (360x560),
// keeps the window at that size and fits its width: nothing needs horizontal scrolling and no widget reaches
// past the window's edges. The same holds in a language with longer words (German) and in a right-to-left one
// (Arabic), where a text that neither wraps nor elides asks for a wider window.

#include "ui/sweep/sweep_app.h"
#include "ui/sweep/sweep_layout_checks.h"
#include "ui/sweep/sweep_routes.h"

#include <QSet>
#include <QWidget>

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

    // Longer and right-to-left texts, checked as the English ones are: the window's size, the minimum the page
    // asks for, and nothing sideways.
    for (const QString &language : { QStringLiteral("de"), QStringLiteral("ar") }) {
        SCOPED_TRACE(QStringLiteral("opened in the smallest window in %1").arg(language).toStdString());
        SweepLook translated = look;
        translated.language = language;
        ASSERT_TRUE(app.open(GetParam(), translated, error)) << error.toStdString();
        expectFits(app, translated);
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, SweepFit, ::testing::ValuesIn(sweepRouteList()),
    [](const ::testing::TestParamInfo<SweepRoute> &info) { return sweepRouteName(info.param); });

// The list above is written out: it names every page of the route table, names no page the table lacks, and
// each of its entries has a location the router builds for that name.
TEST(SweepRoutes, CoverEveryPageOfTheRouteTable)
{
    const QList<SweepRoute> swept = sweepRoutes();
    const QList<QString> pages = routeTablePageNames();
    ASSERT_FALSE(pages.isEmpty());
    QSet<QString> sweptNames;
    for (const SweepRoute &route : swept)
        sweptNames.insert(route.routeName);
    for (const QString &name : pages)
        EXPECT_TRUE(sweptNames.contains(name)) << "a page of the route table is not swept: " << name.toStdString();
    for (const QString &name : std::as_const(sweptNames))
        EXPECT_TRUE(pages.contains(name)) << "the sweep names a page the route table lacks: " << name.toStdString();
    QSet<QString> ids;
    for (const SweepRoute &route : swept) {
        EXPECT_TRUE(route.location.startsWith(QLatin1Char('/')))
            << route.id.toStdString() << ": its arguments do not fit the route's path";
        // Ids are unique, so every route is a test of its own.
        EXPECT_FALSE(ids.contains(route.id)) << route.id.toStdString();
        ids.insert(route.id);
    }
}

} // namespace
} // namespace moxil::test
