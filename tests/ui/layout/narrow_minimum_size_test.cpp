// The narrow layout at the window's minimum size (360x560, host/host_window.h): the tab page, the bottom
// navigation bar and the floating button all fit, none covers another's controls, and the bar keeps its four
// items.

#include "presentation/shell/main_layout.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/shell/navigation_bars.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace moxil;

namespace {

TEST(NarrowMinimumSizeTest, TheNarrowLayoutFitsTheSmallestWindow)
{
    AppLocalizations::load(QStringLiteral("en"));
    constexpr int minimumWidth = 360;
    constexpr int minimumHeight = 560;
    auto *page = new QWidget();
    page->setObjectName(QStringLiteral("tabPage"));
    auto *fab = new QPushButton(QStringLiteral("+"));
    fab->setObjectName(QStringLiteral("fab"));
    fab->setFixedSize(56, 56);
    MainLayout layout(page, 0, fab);
    layout.resize(minimumWidth, minimumHeight);
    layout.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&layout));
    QCoreApplication::processEvents();

    EXPECT_FALSE(layout.isDesktopLayout());
    auto *bar = layout.findChild<BottomNavBar *>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    const QRect window = layout.rect();
    const QRect barRect(bar->mapTo(&layout, QPoint()), bar->size());
    const QRect pageRect(page->mapTo(&layout, QPoint()), page->size());
    const QRect fabRect(fab->mapTo(&layout, QPoint()), fab->size());
    EXPECT_TRUE(window.contains(barRect)) << barRect.x() << "," << barRect.y();
    EXPECT_TRUE(window.contains(fabRect));
    EXPECT_TRUE(fab->isVisible());
    EXPECT_FALSE(fabRect.intersects(barRect));
    EXPECT_GE(pageRect.height(), minimumHeight / 2); // the page keeps most of the height
    const QList<NavigationBarItem *> items = bar->findChildren<NavigationBarItem *>();
    ASSERT_EQ(items.size(), 4);
    for (const NavigationBarItem *item : items) {
        EXPECT_GE(item->width(), 48) << "touch target"; // each item keeps a usable width
        EXPECT_TRUE(barRect.contains(QRect(item->mapTo(&layout, QPoint()), item->size())));
    }
}

} // namespace
