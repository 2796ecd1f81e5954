// Journeys through the real application about where back steps lead, what the lists show after the user acted,
// and what happens to a dialog when the window narrows under it: back from the wallet and from a point opened on
// the map tab returns to the opener, the map tab keeps its camera, back from a point of the chats tab's points
// list finds that list where it was, a chat created on the map is listed at once, and the dialogs of the
// right-hand panel's pages go with the panel.

#include "ui/journey/journey_fixture.h"
#include "ui/journey/page_placement.h"

#include "demo_world.h"
#include "support/fake_backend.h"

#include "core/di/service_locator.h"
#include "map/map_view.h"
#include "presentation/bloc/map/map_bloc.h"
#include "presentation/bloc/profile/profile_bloc.h"
#include "presentation/bloc/wallet/wallet_bloc.h"
#include "presentation/pages/chat/chat_screen.h"
#include "presentation/pages/chat/message_list/message_list_view.h"
#include "presentation/pages/chat_admin/chat_moderation_page.h"
#include "presentation/pages/chat_create/chat_create_form.h"
#include "presentation/pages/chat_create/chat_create_screen.h"
#include "presentation/pages/chats/chats_list_page.h"
#include "presentation/pages/chats/chats_tab.h"
#include "presentation/pages/chats/points_tab.h"
#include "presentation/pages/chats/points_tab_model.h"
#include "presentation/pages/map/map_page.h"
#include "presentation/pages/point/point_details_screen.h"
#include "presentation/pages/profile/profile_page.h"
#include "presentation/pages/wallet/wallet_screen.h"
#include "presentation/widgets/dialogs/modal_overlay.h"

#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include <cmath>

namespace moxil {
namespace {

using test::Layout;
using test::Place;
using test::placeOf;

const QString oldTown = QStringLiteral("Old Town Neighbours");

class JourneyLists : public test::JourneyFixture {
protected:
    void SetUp() override
    {
        JourneyFixture::SetUp();
        if (HasFatalFailure())
            return;
        signIn();
    }

    MapPage *openMapTab()
    {
        EXPECT_TRUE(click(QStringLiteral("navMap")));
        MapPage *map = waitShown<MapPage>();
        EXPECT_NE(map, nullptr);
        if (map) {
            EXPECT_TRUE(waitFor([map] { return map->isMapReady(); }));
        }
        return map;
    }

    // Takes the back step the page of type Page offers; the opener of type Opener, back on its tab, or nullptr.
    template<typename Page, typename Opener>
    Opener *backToTab()
    {
        EXPECT_TRUE(waitFor([this] { return backControl() != nullptr; })) << "the page offers no way back";
        if (!pressBack())
            return nullptr;
        EXPECT_TRUE(waitGone<Page>());
        Opener *opener = waitShown<Opener>();
        EXPECT_NE(opener, nullptr) << "back did not return to the opener";
        if (opener) {
            EXPECT_EQ(placeOf(opener), Place::tab);
        }
        return opener;
    }

    static bool cameraAt(MapPage *map, double latitude, double longitude, double zoom)
    {
        const map::LatLng centre = map->mapView()->centre();
        return std::abs(centre.latitude - latitude) < 1e-6 && std::abs(centre.longitude - longitude) < 1e-6
            && std::abs(map->mapView()->zoom() - zoom) < 1e-6;
    }
};

// Narrow: the wallet opened from the profile tab goes back to the profile, not to the chats tab.
TEST_F(JourneyLists, BackFromTheWalletReturnsToTheProfile)
{
    useLayout(Layout::narrow);
    ASSERT_TRUE(click(QStringLiteral("navProfile")));
    ASSERT_NE(waitShown<ProfilePage>(), nullptr);
    ASSERT_TRUE(click(QStringLiteral("profileRowWallet")));
    WalletScreen *wallet = waitShown<WalletScreen>();
    ASSERT_NE(wallet, nullptr) << "no wallet on screen";
    EXPECT_EQ(placeOf(wallet), Place::route);
    ASSERT_TRUE(waitFor([this] { return backControl() != nullptr; })) << "the wallet offers no way back";
    ASSERT_TRUE(pressBack());
    EXPECT_TRUE(waitGone<WalletScreen>());
    ProfilePage *profile = waitShown<ProfilePage>();
    ASSERT_NE(profile, nullptr) << "back did not return to the profile";
    EXPECT_EQ(placeOf(profile), Place::tab);
    EXPECT_EQ(shown<ChatsListPage>(), nullptr);
}

// Narrow: a point opened from a pin of the map tab goes back to the map tab, which is where the user left it;
// so is the map after a visit to another tab.
TEST_F(JourneyLists, BackFromAMapPointReturnsToTheMapWhereItWas)
{
    useLayout(Layout::narrow);
    MapPage *map = openMapTab();
    ASSERT_NE(map, nullptr);
    // A pin of one of the demo points around the Old Town, seen from close by (no clusters there).
    map->mapView()->moveTo({ 59.437, 24.745 }, 15, map::CameraChangeCause::drag);
    std::optional<Point> point;
    ASSERT_TRUE(waitFor([&] {
        const auto *loaded = map->bloc() ? std::get_if<MapLoaded>(&map->bloc()->state()) : nullptr;
        if (loaded && !loaded->points.isEmpty())
            point = loaded->points.first();
        return point.has_value();
    })) << "no points around the Old Town";
    const double latitude = point->latitude;
    const double longitude = point->longitude;
    const double zoom = 17;
    map->mapView()->moveTo({ latitude, longitude }, zoom, map::CameraChangeCause::drag);
    const QString marker = QStringLiteral("point-%1").arg(point->id);
    std::optional<QRectF> box;
    ASSERT_TRUE(waitFor([&] { return (box = map->mapView()->markerRect(MapPage::markersLayer, marker)).has_value(); }))
        << "no pin of point " << point->id;
    clickAt(map->mapView(), box->center().toPoint());
    ASSERT_TRUE(click(QStringLiteral("mapInfoPanelAction")));
    PointDetailsScreen *details = waitShown<PointDetailsScreen>();
    ASSERT_NE(details, nullptr) << "no point on screen";
    EXPECT_EQ(placeOf(details), Place::route);

    map = backToTab<PointDetailsScreen, MapPage>();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(waitFor([map] { return map->isMapReady(); }));
    EXPECT_TRUE(cameraAt(map, latitude, longitude, zoom));

    ASSERT_TRUE(click(QStringLiteral("navChats")));
    ASSERT_NE(waitShown<ChatsListPage>(), nullptr);
    map = openMapTab();
    ASSERT_NE(map, nullptr);
    settle();
    EXPECT_TRUE(cameraAt(map, latitude, longitude, zoom)) << "the map tab started over";
}

// Narrow: a point opened from the points tab of the chats tab goes back to that tab, scrolled where the user left
// it.
TEST_F(JourneyLists, BackFromAListedPointReturnsToThePointsTabWhereItWas)
{
    useLayout(Layout::narrow);
    ChatsListPage *list = chatsList();
    ASSERT_NE(list, nullptr);
    // More favourites than the window shows at once, so that the list scrolls.
    for (qint64 id = 207; id <= 213; ++id)
        world().favorites().insert(id);
    ChatsListPage::triggerPointsRefresh();
    ASSERT_TRUE(waitFor([&] { return list->tabBar()->isVisible(); }));
    clickAt(list->tabBar(), list->tabBar()->tabRect(1).center());
    QListView *points = list->pointsTab()->listView();
    ASSERT_TRUE(waitFor([&] { return points->isVisible() && points->model()->rowCount() >= 12; }));
    settle();
    QScrollBar *scroll = points->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0) << "the points list does not scroll";
    const int scrolled = scroll->maximum() / 2;
    scroll->setValue(scrolled);
    ASSERT_GT(scrolled, 0);

    // A point entry half way down the window.
    QModelIndex entry = points->indexAt(points->viewport()->rect().center());
    if (entry.isValid() && list->pointsTab()->model()->entryAt(entry.row()).kind != PointsTabEntry::Kind::Point)
        entry = points->model()->index(entry.row() + 1, 0);
    ASSERT_TRUE(entry.isValid());
    const std::int64_t pointId = list->pointsTab()->model()->entryAt(entry.row()).point.id;
    clickAt(points->viewport(), points->visualRect(entry).center());
    PointDetailsScreen *details = waitShown<PointDetailsScreen>();
    ASSERT_NE(details, nullptr) << "no point on screen";
    EXPECT_EQ(placeOf(details), Place::route);
    EXPECT_EQ(details->pointId(), QString::number(pointId));

    list = backToTab<PointDetailsScreen, ChatsListPage>();
    ASSERT_NE(list, nullptr);
    settle();
    EXPECT_EQ(list->tabBar()->currentIndex(), 1) << "back to another sub-tab";
    EXPECT_TRUE(list->pointsTab()->listView()->isVisible());
    EXPECT_EQ(list->pointsTab()->listView()->verticalScrollBar()->value(), scrolled) << "the list scrolled away";
}

// Desktop, then narrowed: the moderation page in the right-hand panel goes with the panel, and so do its
// temporary-block and permanent-ban dialogs; nothing is left on screen that would act for the page.
TEST_F(JourneyLists, AModerationDialogGoesWithThePanelWhenTheWindowNarrows)
{
    for (const char *tile : { "actionTempBlock", "actionPermanentBan" }) {
        SCOPED_TRACE(tile);
        useLayout(Layout::desktop);
        ASSERT_TRUE(click(QStringLiteral("navChats")));
        ChatScreen *chat = openChat(oldTown);
        ASSERT_NE(chat, nullptr);
        EXPECT_EQ(placeOf(chat), Place::panel);
        ASSERT_TRUE(click(QStringLiteral("chatModerationButton")));
        QPointer<ChatModerationPage> page = waitShown<ChatModerationPage>();
        ASSERT_TRUE(page) << "no moderation page on screen";
        EXPECT_EQ(placeOf(page), Place::panel);
        ASSERT_TRUE(click(QString::fromLatin1(tile)));
        QPointer<ModalOverlay> dialog;
        ASSERT_TRUE(waitFor([&] {
            const QList<ModalOverlay *> open = ModalOverlay::openOverlays(window());
            dialog = open.isEmpty() ? nullptr : open.last();
            return dialog != nullptr;
        }));

        useLayout(Layout::narrow);
        EXPECT_TRUE(waitFor([&] { return !page; })) << "the panel's page stayed";
        EXPECT_TRUE(waitFor([&] { return !dialog || dialog->isDismissed(); })) << "the dialog stayed on screen";
        EXPECT_TRUE(ModalOverlay::openOverlays(window()).isEmpty());
        EXPECT_EQ(visible(QStringLiteral("dialogConfirm")), nullptr);
    }
}

// Narrow: a chat created on the map is in the chats list when the user comes back to it, with no restart and
// no synchronisation to bring it, and the wallet shows its price paid; back from the new chat does not reopen
// the finished form.
TEST_F(JourneyLists, AChatCreatedOnTheMapIsInTheChatsList)
{
    useLayout(Layout::narrow);
    ASSERT_NE(waitShown<ChatsListPage>(), nullptr);
    ASSERT_TRUE(click(QStringLiteral("createFab")));
    ASSERT_TRUE(click(QStringLiteral("createChatEntry")));
    ChatCreateScreen *create = waitShown<ChatCreateScreen>();
    ASSERT_NE(create, nullptr) << "no chat creation on screen";
    EXPECT_EQ(placeOf(create), Place::route);
    ASSERT_TRUE(waitFor([create] { return create->mapView()->width() > 0; }));
    // Far from the demo territory, so the square is free.
    create->mapView()->moveTo({ 59.505, 24.905 }, 15, map::CameraChangeCause::drag);
    settle();
    clickAt(create->mapView());
    ASSERT_TRUE(waitFor([create] { return !create->chosenSquares().isEmpty(); })) << "no square was chosen";
    const QString name = QStringLiteral("Harbour Watch");
    QTest::keyClicks(create->form()->nameField(), name);
    const qsizetype syncs = backend().requestsTo("GET", QStringLiteral("/sync")).size();
    const qint64 balanceBefore = world().balance();
    ASSERT_TRUE(click(QStringLiteral("createChatButton")));
    ChatScreen *created = waitShown<ChatScreen>();
    ASSERT_NE(created, nullptr) << "the new chat did not open";
    EXPECT_EQ(placeOf(created), Place::route);
    // The badges' wallet shows what the creation left, though the backend pushed no balance.
    ASSERT_LT(world().balance(), balanceBefore);
    const auto shownBalance = [] {
        const auto *loaded = std::get_if<WalletLoaded>(&sl.get<WalletBloc>()->state());
        return loaded ? loaded->wallet.balance : -1;
    };
    EXPECT_TRUE(waitFor([&] { return shownBalance() == world().balance(); })) << shownBalance();

    ASSERT_TRUE(pressBack());
    ChatsListPage *list = waitShown<ChatsListPage>();
    ASSERT_NE(list, nullptr) << "back did not lead to the chats tab";
    EXPECT_EQ(placeOf(list), Place::tab);
    EXPECT_EQ(shown<ChatCreateScreen>(), nullptr);
    QAbstractItemModel *rows = list->chatsTab()->listView()->model();
    EXPECT_TRUE(waitFor([&] {
        for (int row = 0; row < rows->rowCount(); ++row) {
            if (rows->index(row, 0).data(Qt::DisplayRole).toString() == name)
                return true;
        }
        return false;
    })) << "the created chat is not listed";
    EXPECT_EQ(backend().requestsTo("GET", QStringLiteral("/sync")).size(), syncs);
}

} // namespace
} // namespace moxil
