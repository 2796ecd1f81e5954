// The main tabs across resizes: a window widened from the map tab shows the map where the desktop layout keeps
// it, and every tab page keeps its column's width (and the narrow window's) after any number of round trips.

#include "ui/journey/journey_fixture.h"
#include "ui/sweep/sweep_layout_checks.h"

#include "presentation/bloc/profile/profile_bloc.h"
#include "presentation/navigation/right_panel_stack.h"
#include "presentation/pages/chats/chats_list_page.h"
#include "presentation/pages/chats/points_tab.h"
#include "presentation/pages/map/map_page.h"
#include "presentation/pages/map/panel_map_page.h"
#include "presentation/pages/notifications/notifications_page.h"
#include "presentation/pages/profile/profile_page.h"
#include "presentation/shell/main_layout.h"
#include "presentation/shell/navigation_bars.h"

#include <QLabel>
#include <QListView>
#include <QTabBar>

#include <functional>

namespace moxil {
namespace {

using test::Layout;

class JourneyResizeTabs : public test::JourneyFixture {
public:
    // The main layout on screen.
    MainLayout *frame() const
    {
        MainLayout *shown = nullptr;
        for (MainLayout *main : window()->findChildren<MainLayout *>()) {
            if (main->isVisible())
                shown = main;
        }
        return shown;
    }

    // Nothing makes the user scroll sideways, and the tab page has the width its layout gives it.
    void expectTabPageFits(const char *where)
    {
        SCOPED_TRACE(where);
        MainLayout *main = frame();
        ASSERT_NE(main, nullptr);
        const int width = main->isDesktopLayout() ? MainLayout::kLeftColumnWidth : window()->width();
        EXPECT_EQ(main->child()->width(), width) << test::describeWidget(main->child()).toStdString();
        for (const QString &fault : test::sidewaysFaults(*window()))
            ADD_FAILURE() << fault.toStdString();
    }
};

TEST_F(JourneyResizeTabs, AWindowWidenedFromTheMapTabShowsTheMapInThePanelAndTheColumnOnItsTab)
{
    useLayout(Layout::narrow);
    signIn();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        useLayout(Layout::narrow);
        ASSERT_TRUE(click(QStringLiteral("navMap")));
        ASSERT_NE(waitShown<MapPage>(), nullptr);
        useLayout(Layout::desktop);

        // The map in the panel, as the column's map button shows it.
        RightPanelStack *panelMap = nullptr;
        EXPECT_TRUE(waitFor([&] {
            MainLayout *main = frame();
            RightPanelStack *panel = main ? main->rightPanel() : nullptr;
            MapPage *map = panel ? panel->findChild<MapPage *>() : nullptr;
            panelMap = map ? panel : nullptr;
            return map && map->isVisible();
        })) << "no map in the panel";
        // The column on the chats tab, whole: its title, buttons and tabs; the bar highlights that tab.
        ChatsListPage *chats = waitShown<ChatsListPage>();
        ASSERT_NE(chats, nullptr) << "the column is not on the chats tab";
        MainLayout *main = frame();
        ASSERT_NE(main, nullptr);
        EXPECT_TRUE(main->isDesktopLayout());
        EXPECT_TRUE(main->child() && (main->child() == chats || main->child()->isAncestorOf(chats)))
            << "the column shows another tab";
        EXPECT_EQ(main->desktopNavBar()->highlightedItem(), 0);
        EXPECT_TRUE(main->desktopNavBar()->item(0)->isSelected());
        settle();
        EXPECT_EQ(chats->width(), MainLayout::kLeftColumnWidth);
        for (const char *part : { "chatsAppBar", "chatsTabBar", "walletBalanceBadge" }) {
            EXPECT_TRUE(waitFor([&] { return visible(QString::fromLatin1(part)) != nullptr; })) << part << " not shown";
        }
        // No map is left in the column.
        for (MapPage *map : window()->findChildren<MapPage *>()) {
            if (map->isVisible()) {
                EXPECT_TRUE(panelMap && panelMap->isAncestorOf(map)) << "a map outside the panel";
            }
        }
        expectTabPageFits("widened from the map tab");
    }
}

struct TabCase {
    const char *name;
    QString navItem;
    // Brings the tab page up once its nav item was clicked: waits for it, picks a sub-tab.
    std::function<bool(JourneyResizeTabs &)> open;
};

class JourneyResizeEveryTab : public JourneyResizeTabs, public ::testing::WithParamInterface<TabCase> { };

TEST_P(JourneyResizeEveryTab, KeepsItsColumnsWidthAfterEveryRoundTrip)
{
    useLayout(Layout::desktop);
    signIn();
    ASSERT_TRUE(click(GetParam().navItem));
    ASSERT_TRUE(GetParam().open(*this));
    settle();
    expectTabPageFits("before any resize");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        useLayout(Layout::narrow);
        settle();
        expectTabPageFits("narrow");
        window()->resize(QSize(360, 560));
        ASSERT_TRUE(waitFor([&] { return window()->size() == QSize(360, 560); }));
        settle();
        expectTabPageFits("smallest");
        useLayout(Layout::desktop);
        settle();
        expectTabPageFits("wide again");
    }
}

const TabCase tabCases[] = {
    { "Chats", QStringLiteral("navChats"),
        [](JourneyResizeTabs &journey) { return journey.waitShown<ChatsListPage>() != nullptr; } },
    { "Points", QStringLiteral("navChats"),
        [](JourneyResizeTabs &journey) {
            ChatsListPage *chats = journey.waitShown<ChatsListPage>();
            if (!chats || !JourneyResizeTabs::waitFor([&] { return chats->tabBar()->isVisible(); }))
                return false;
            JourneyResizeTabs::clickAt(chats->tabBar(), chats->tabBar()->tabRect(1).center());
            QListView *points = chats->pointsTab()->listView();
            return JourneyResizeTabs::waitFor([&] { return points->isVisible() && points->model()->rowCount() > 2; });
        } },
    { "Notifications", QStringLiteral("navNotifications"),
        [](JourneyResizeTabs &journey) { return journey.waitShown<NotificationsPage>() != nullptr; } },
    { "Profile", QStringLiteral("navProfile"),
        [](JourneyResizeTabs &journey) { return journey.waitShown<ProfilePage>() != nullptr; } },
};

INSTANTIATE_TEST_SUITE_P(Journey, JourneyResizeEveryTab, ::testing::ValuesIn(tabCases),
    [](const ::testing::TestParamInfo<TabCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace moxil
