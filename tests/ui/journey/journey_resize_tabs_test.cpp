// The main tabs across resizes: a window widened from the map tab shows the map where the desktop layout keeps
// it, and narrowed again comes back on the map tab while that map is still in the panel; every tab page keeps
// its column's width (and the narrow window's) after any number of round trips.

#include "ui/journey/journey_fixture.h"
#include "ui/journey/page_placement.h"
#include "ui/sweep/sweep_layout_checks.h"

#include "map/map_view.h"
#include "presentation/bloc/profile/profile_bloc.h"
#include "presentation/navigation/right_panel_stack.h"
#include "presentation/pages/chat/chat_screen.h"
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

#include <cmath>
#include <functional>

namespace moxil {
namespace {

using test::Layout;
using test::Place;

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

// What the wide window shows before it narrows again, and where the narrow window comes back.
struct NarrowingCase {
    const char *name;
    QString startTab; // the narrow window's tab before it widens
    // On the wide window: what the user does there.
    std::function<void(JourneyResizeTabs &)> meanwhile;
    int tabAfter; // the bottom bar's item the narrowed window shows: 0 chats, 1 map
};

class JourneyNarrowing : public JourneyResizeTabs, public ::testing::WithParamInterface<NarrowingCase> {
public:
    // The map on the panel, once it shows there.
    MapPage *panelMap()
    {
        MapPage *found = nullptr;
        waitFor([&] {
            MainLayout *main = frame();
            RightPanelStack *panel = main ? main->rightPanel() : nullptr;
            found = panel ? panel->findChild<MapPage *>() : nullptr;
            return found && found->isVisible() && found->isMapReady();
        });
        return found;
    }
};

TEST_P(JourneyNarrowing, ComesBackOnTheMapTabWhileThePanelHoldsTheMapTabsMap)
{
    const NarrowingCase &row = GetParam();
    useLayout(Layout::narrow);
    signIn();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(click(row.startTab));
        useLayout(Layout::desktop);
        ASSERT_NE(waitShown<ChatsListPage>(), nullptr);
        row.meanwhile(*this);
        if (HasFatalFailure())
            return;
        settle();
        // Where the user left the panel's map, when it is still there.
        MapPage *before = shown<MapPage>();
        const std::optional<map::LatLng> centre
            = before ? std::optional<map::LatLng>(before->mapView()->centre()) : std::nullopt;

        useLayout(Layout::narrow);
        settle();
        MainLayout *main = frame();
        ASSERT_NE(main, nullptr);
        EXPECT_FALSE(main->isDesktopLayout());
        EXPECT_EQ(main->selectedIndex(), row.tabAfter);
        EXPECT_EQ(main->bottomNavBar()->highlightedItem(), row.tabAfter);
        if (row.tabAfter == 1) {
            MapPage *map = waitShown<MapPage>();
            ASSERT_NE(map, nullptr) << "the map is gone";
            EXPECT_EQ(test::placeOf(map), Place::tab);
            ASSERT_TRUE(centre.has_value()) << "no map was on the panel";
            EXPECT_TRUE(waitFor([&] { return map->isMapReady(); }));
            EXPECT_NEAR(map->mapView()->centre().latitude, centre->latitude, 1e-6);
            EXPECT_NEAR(map->mapView()->centre().longitude, centre->longitude, 1e-6);
        } else {
            ChatsListPage *chats = waitShown<ChatsListPage>();
            ASSERT_NE(chats, nullptr) << "not on the chats tab";
            EXPECT_EQ(test::placeOf(chats), Place::tab);
            EXPECT_EQ(shown<MapPage>(), nullptr);
        }
        expectTabPageFits("narrowed again");
    }
}

const NarrowingCase narrowingCases[] = {
    // The user moves the map the map tab put on the panel: the map tab shows it there.
    { "MapTabsMapMoved", QStringLiteral("navMap"),
        [](JourneyResizeTabs &journey) {
            MapPage *map = static_cast<JourneyNarrowing &>(journey).panelMap();
            ASSERT_NE(map, nullptr) << "no map in the panel";
            map->mapView()->moveTo({ 59.4401, 24.7512 }, 15, map::CameraChangeCause::drag);
        },
        1 },
    // A chat took the map's place on the panel: the window stays on the chats tab.
    { "ChatReplacedTheMap", QStringLiteral("navMap"),
        [](JourneyResizeTabs &journey) {
            ASSERT_NE(static_cast<JourneyNarrowing &>(journey).panelMap(), nullptr) << "no map in the panel";
            ChatScreen *chat = journey.openChat(QStringLiteral("Old Town Neighbours"));
            ASSERT_NE(chat, nullptr);
            EXPECT_EQ(test::placeOf(chat), Place::panel);
        },
        0 },
    // The map opened by the column's button is not the map tab's: the window stays on the chats tab.
    { "MapOfTheColumnsButton", QStringLiteral("navChats"),
        [](JourneyResizeTabs &journey) {
            ASSERT_TRUE(journey.click(QStringLiteral("desktopMapButtonButton")));
            ASSERT_NE(static_cast<JourneyNarrowing &>(journey).panelMap(), nullptr) << "no map in the panel";
        },
        0 },
};

INSTANTIATE_TEST_SUITE_P(Journey, JourneyNarrowing, ::testing::ValuesIn(narrowingCases),
    [](const ::testing::TestParamInfo<NarrowingCase> &info) { return std::string(info.param.name); });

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
