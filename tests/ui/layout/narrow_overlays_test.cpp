// What floats over the narrow layout leaves its bottom navigation usable: a transient bar stands above the bar.

#include "presentation/shell/main_layout.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/shell/navigation_bars.h"
#include "presentation/widgets/transient_bar.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace moxil;

namespace {

// At the minimum window size of 360 by 560, a transient bar raised from the tab page must end at
// or above the bottom navigation's top and start below the layout's top edge.
TEST(NarrowOverlaysTest, ATransientBarStandsAboveTheBottomNavigation)
{
    AppLocalizations::load(QStringLiteral("en"));
    auto *page = new QWidget();
    MainLayout layout(page, 0, nullptr);
    layout.resize(360, 560);
    layout.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&layout));
    QCoreApplication::processEvents();
    auto *bar = layout.findChild<BottomNavBar *>();
    ASSERT_TRUE(bar && bar->isVisible());

    showTransientBar(page, QStringLiteral("Saved"));
    QWidget *transient = currentTransientBar(&layout);
    ASSERT_NE(transient, nullptr);
    // The navigation bar's origin is mapped into layout coordinates before its rectangle is
    // compared with the transient bar's geometry.
    const QRect navigation(bar->mapTo(&layout, QPoint(0, 0)), bar->size());
    EXPECT_LE(transient->geometry().bottom(), navigation.top()) << "covers the bottom navigation";
    EXPECT_GT(transient->geometry().top(), 0);
}

} // namespace
