/*
 * Tests the map page against the fake backend and fake location service set up by MapScreenTest.
 * Each test builds a page with show(), either on its own or inside MainLayout, and waits for the
 * map to be ready. It then drives the page with scripted backend replies, location permissions,
 * taps, wheel events and clicks, and checks the camera, the selection, the shown points and the
 * widgets. SetUp scripts empty chat and point lists, and tests replace these replies when they
 * need data. The map camera memory lives in the service locator, so it outlasts a page within one
 * test, and the revisit test relies on this.
 */
#include "presentation/shell/main_layout.h"
#include "presentation/bloc/map/map_bloc.h"
#include "presentation/bloc/map/map_camera_memory.h"
#include "presentation/navigation/right_panel_controller.h"
#include "presentation/pages/map/info_panel.h"
#include "presentation/pages/map/map_page.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "ui/map/map_screen_fixture.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace moxil {
namespace {

using test::json;

// Builds one map point in the shape the /maps/points reply carries; only id, name, position and
// tags vary. The tags are plain strings such as "#Food", and the search test filters on them and
// on the name.
json pointJson(std::int64_t id, const char *name, double latitude, double longitude, json tags)
{
    return { { "id", id }, { "name", name }, { "description", "" }, { "latitude", latitude },
        { "longitude", longitude }, { "chat_id", 1 }, { "owner_id", 9 }, { "tags", tags },
        { "created_at", "2026-02-01T00:00:00Z" }, { "placed_at", "2026-02-01T00:00:00Z" } };
}

class MapPageTest : public test::MapScreenTest {
protected:
    void SetUp() override
    {
        MapScreenTest::SetUp();
        // Empty lists by default, so every page loads an empty map; tests that need chats or
        // points script their own reply for the same path after this.
        backend->reply("GET", QStringLiteral("/maps/chats"), 200, json { { "data", json::array() } });
        backend->reply("GET", QStringLiteral("/maps/points"), 200, json { { "data", json::array() } });
    }
    void TearDown() override
    {
        // The window, and with it the page and its bloc, goes first, before the base teardown
        // clears the service locator and checks that detached tasks have ended.
        window.reset();
        MapScreenTest::TearDown();
    }

    // The page alone in a window, or (inShell) as the map tab inside the main layout, which shows the right-hand
    // panel beside it on a wide window.
    MapPage *show(std::optional<GeoPoint> centre = std::nullopt, std::optional<QString> tag = std::nullopt,
        int width = 1000, bool inShell = false)
    {
        // Each call replaces the previous window, which destroys any page still shown from an
        // earlier call.
        window = std::make_unique<QWidget>();
        // The height is fixed; the width decides the layout, with 600 narrow enough for the app
        // bar and 1000 wide enough for the right-hand panel.
        window->resize(width, 700);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The page is parented to the window, so resetting the window is enough to close it.
        auto *page = new MapPage(centre, tag, window.get());
        if (inShell)
            layout->addWidget(new MainLayout(page, 1, nullptr, window.get()));
        else
            layout->addWidget(page);
        window->show();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void; a page that never becomes ready is still returned, and the test goes on
        // and fails later.
        EXPECT_TRUE(test::eventually([&] { return page->isMapReady(); }));
        return page;
    }

    // The bloc can be null before the page has made it, so this checks it exists before asking for
    // the MapLoaded state.
    static bool loaded(MapPage *page) { return page->bloc() && page->bloc()->is<MapLoaded>(); }

    // Owned by the fixture so tests can close the page mid-test with window.reset() and open
    // another with show().
    std::unique_ptr<QWidget> window;
};

TEST_F(MapPageTest, InitialCentreOpensThereAtZoom16)
{
    // With a given centre the page opens there at zoom 16 and never asks for the device position,
    // as the zero positionRequests shows.
    MapPage *page = show(GeoPoint { 55.75, 37.61 });
    EXPECT_DOUBLE_EQ(page->mapView()->zoom(), 16);
    EXPECT_NEAR(page->mapView()->centre().latitude, 55.75, 1e-6);
    EXPECT_NEAR(page->mapView()->centre().longitude, 37.61, 1e-6);
    EXPECT_EQ(location->positionRequests, 0);
    // The opening zoom is remembered too, which is what a later visit to the map would open at.
    EXPECT_DOUBLE_EQ(page->rememberedZoom(), 16);
    // The visible area there is asked for.
    ASSERT_TRUE(test::eventually([&] {
        // Looks for a chats request whose south edge (sw_lat) lies just below the given centre,
        // between 55.7 and 55.75. That means the page asked for the area around 55.75 and not for
        // the start area. On failure the message prints how many requests were made.
        for (const test::RecordedRequest &r : backend->requestsTo("GET", QStringLiteral("/maps/chats"))) {
            const double south = r.query.queryItemValue(QStringLiteral("sw_lat")).toDouble();
            if (south > 55.7 && south < 55.75)
                return true;
        }
        return false;
    })) << backend->requests().size();
}

TEST_F(MapPageTest, UserLocationOnlyWithPermission)
{
    // afterRequest is handed to the fake as permissionAfterRequest. The "granted on request" case
    // starts denied and turns granted, so the page has to ask for permission rather than stop at a
    // denied check. moves says whether the camera should end up on the device position.
    struct Case {
        const char *name;
        LocationService::Permission permission;
        std::optional<LocationService::Permission> afterRequest;
        bool moves;
    };
    const Case cases[] = {
        { "granted", LocationService::Permission::granted, std::nullopt, true },
        { "granted on request", LocationService::Permission::denied, LocationService::Permission::granted, true },
        { "refused", LocationService::Permission::denied, LocationService::Permission::denied, false },
        { "refused for ever", LocationService::Permission::deniedForever, std::nullopt, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        location->permission = c.permission;
        location->permissionAfterRequest = c.afterRequest;
        // Every case offers the same position, so a moving case shows as latitude 48.8566 at zoom
        // 15.
        location->position = DevicePosition { 48.8566, 2.3522 };
        // Reset so the wait below sees this case's permission check and not one left over from the
        // previous case.
        location->permissionChecks = 0;
        *sl.get<MapCameraMemory>() = MapCameraMemory(); // each case is the map's first visit
        MapPage *page = show();
        // The page checks permission asynchronously; waiting for the check and then for everything
        // to settle keeps a late camera move from being missed.
        ASSERT_TRUE(test::eventually([&] { return location->permissionChecks > 0; }));
        ASSERT_TRUE(test::settled());
        if (c.moves) {
            // The device position opens at zoom 15, one step out from the 16 used for a given
            // centre.
            EXPECT_DOUBLE_EQ(page->mapView()->zoom(), 15);
            EXPECT_NEAR(page->mapView()->centre().latitude, 48.8566, 1e-6);
        } else {
            // Without permission the camera stays at the page's start area and start zoom.
            EXPECT_DOUBLE_EQ(page->mapView()->zoom(), MapPage::kStartZoom);
            EXPECT_NEAR(page->mapView()->centre().latitude, MapPage::kStartCenter.latitude, 1e-6);
        }
        // Closes this case's page before the next case builds another.
        window.reset();
    }
}

// The map tab's page is built anew on every visit; it opens where the user left it, not at the start area or
// the user's position, and a map opened at a place (a search hit) still opens there.
TEST_F(MapPageTest, AnotherVisitOpensWhereTheMapWasLeft)
{
    location->permission = LocationService::Permission::granted;
    location->position = DevicePosition { 48.8566, 2.3522 };
    MapPage *first = show();
    // The first visit, with permission granted, moves to the device position; the test waits for
    // that before moving the camera away.
    ASSERT_TRUE(test::eventually([&] { return std::abs(first->mapView()->centre().latitude - 48.8566) < 1e-6; }));
    // A drag-caused move to 59.437, 24.745 at zoom 13 is what the camera memory should keep for
    // the next visit.
    first->mapView()->moveTo({ 59.437, 24.745 }, 13, map::CameraChangeCause::drag);
    window.reset();

    // Cleared so the check below counts only requests made by the second visit.
    location->positionRequests = 0;
    MapPage *again = show();
    ASSERT_TRUE(test::settled());
    EXPECT_NEAR(again->mapView()->centre().latitude, 59.437, 1e-6);
    EXPECT_NEAR(again->mapView()->centre().longitude, 24.745, 1e-6);
    EXPECT_DOUBLE_EQ(again->mapView()->zoom(), 13);
    EXPECT_EQ(location->positionRequests, 0) << "the visit does not jump to the user's position";
    window.reset();

    // A given centre wins over the remembered camera and opens at zoom 16 again.
    MapPage *atPlace = show(GeoPoint { 55.75, 37.61 });
    EXPECT_NEAR(atPlace->mapView()->centre().latitude, 55.75, 1e-6);
    EXPECT_DOUBLE_EQ(atPlace->mapView()->zoom(), 16);
}

TEST_F(MapPageTest, WheelZoomLoadsTheNewAreaAfterItSettles)
{
    // Refused for ever, so no position move interferes and the page stays at the start area.
    location->permission = LocationService::Permission::deniedForever;
    MapPage *page = show();
    // The first load must be finished; otherwise a pending flag from it could pass the check below
    // by itself.
    ASSERT_TRUE(test::eventually([&] { return loaded(page) && !page->isLoadPending(); }));
    ASSERT_TRUE(test::settled());
    // Only requests caused by the wheel are left to inspect.
    backend->clearRequests();
    const double before = page->mapView()->zoom();
    map::MapView *view = page->mapView();
    // The wheel turns over the middle of the map view.
    const QPointF at(view->width() / 2.0, view->height() / 2.0);
    // An angle delta of (0, 120) is one wheel notch forward in Qt's units of eighths of a degree,
    // which should zoom in.
    QWheelEvent wheel(
        at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
    EXPECT_GT(page->mapView()->zoom(), before);
    // The zoom changes at once and a load is marked pending, but the request for the new area only
    // goes out after a delay.
    EXPECT_TRUE(page->isLoadPending());
    EXPECT_TRUE(backend->requestsTo("GET", QStringLiteral("/maps/chats")).isEmpty()); // not at once
    ASSERT_TRUE(test::eventually([&] { return !backend->requestsTo("GET", QStringLiteral("/maps/chats")).isEmpty(); }));
}

TEST_F(MapPageTest, TapsSelectTheFirstOwnerAndHideThePanelElsewhere)
{
    // Two chats own a square at the same centre, so a tap inside it hits both.
    backend->reply("GET", QStringLiteral("/maps/chats"), 200,
        json { { "data",
            json::array({ test::chatJson(1, "First", json::array({ test::squareJson(1, 40.715, -74.005) })),
                test::chatJson(2, "Second", json::array({ test::squareJson(2, 40.715, -74.005) })) }) } });
    location->permission = LocationService::Permission::deniedForever;
    MapPage *page = show();
    // Waits until both chats from the reply are on the page before tapping.
    ASSERT_TRUE(test::eventually([&] { return page->chats().size() == 2; }));

    map::MapTap tap;
    // The square around 40.715, -74.005 spans 40.710 to 40.720 and -74.010 to -74.000, so 40.7149,
    // -74.0011 falls inside it.
    tap.position = { 40.7149, -74.0011 };
    page->_onMapTap(tap);
    ASSERT_TRUE(page->selectedChat().has_value());
    // Of the two owners, the one first in the reply, id 1, is selected.
    EXPECT_EQ(page->selectedChat()->id, 1);
    ASSERT_TRUE(page->selectedSquare().has_value());
    EXPECT_NEAR(page->selectedSquare()->latitude, 40.715, 1e-9);
    ASSERT_NE(page->infoPanel(), nullptr);
    EXPECT_EQ(
        page->infoPanel()->findChild<QLabel *>(QStringLiteral("mapInfoPanelTitle"))->text(), QStringLiteral("First"));
    EXPECT_EQ(page->infoPanel()->findChild<QLabel *>(QStringLiteral("mapInfoPanelExtra"))->text(),
        l10n().memberCountShort(4));
    const QList<map::MapLayer> &layers = page->mapView()->layers();
    // The selected square is drawn as a layer with the selectedSquareLayer key.
    EXPECT_TRUE(std::any_of(
        layers.cbegin(), layers.cend(), [](const map::MapLayer &l) { return l.key == MapPage::selectedSquareLayer; }));

    // 40.80, -74.10 lies outside every square, so this tap clears the selection.
    tap.position = { 40.80, -74.10 };
    page->_onMapTap(tap);
    EXPECT_FALSE(page->selectedChat().has_value());
    EXPECT_FALSE(page->selectedSquare().has_value());
    // The info panel goes away asynchronously, so the test waits instead of checking at once.
    EXPECT_TRUE(test::eventually([&] { return page->infoPanel() == nullptr; }));
}

TEST_F(MapPageTest, SearchFiltersAsTheQueryChanges)
{
    // One point is tagged "#Food" and named "Pizza Roma", the other is tagged "#Cafe".
    backend->reply("GET", QStringLiteral("/maps/points"), 200,
        json { { "data",
            json::array({ pointJson(1, "Pizza Roma", 40.71, -74.0, json::array({ "#Food" })),
                pointJson(2, "Cafe", 40.72, -74.01, json::array({ "#Cafe" })) }) } });
    location->permission = LocationService::Permission::deniedForever;
    // The page opens with the tag "#caf" in the search field; it matches "#Cafe" in a different
    // case and only a part of the tag, and leaves point 2.
    MapPage *page = show(std::nullopt, QStringLiteral("#caf"));
    auto *search = page->findChild<QLineEdit *>(QStringLiteral("mapSearchField"));
    auto *clear = search->findChild<QAction *>(QStringLiteral("mapSearchClear"));
    EXPECT_EQ(search->text(), QStringLiteral("#caf"));
    ASSERT_TRUE(test::eventually([&] { return page->shownPoints().size() == 1; }));
    EXPECT_EQ(page->shownPoints().first().id, 2);
    EXPECT_TRUE(clear->isVisible());

    // Clearing empties the field and hides the clear action.
    clear->trigger();
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_FALSE(clear->isVisible());
    EXPECT_EQ(page->shownPoints().size(), 2); // at once, without a new load

    // keyClicks types one character at a time, and the count is checked with no wait, so filtering
    // happens as the text changes.
    QTest::keyClicks(search, QStringLiteral("pizza"));
    ASSERT_EQ(page->shownPoints().size(), 1);
    EXPECT_EQ(page->shownPoints().first().id, 1);
}

TEST_F(MapPageTest, CheckinWithoutAChatInTheSquareSaysSo)
{
    // Refused at first so the page opens at the start area without moving.
    location->permission = LocationService::Permission::deniedForever;
    MapPage *page = show();
    ASSERT_TRUE(test::eventually([&] { return loaded(page); }));
    // Granted only before the click, so the check-in itself can get a position.
    location->permission = LocationService::Permission::granted;
    auto *button = page->findChild<QToolButton *>(QStringLiteral("mapCheckinButton"));
    QTest::mouseClick(button, Qt::LeftButton);
    // No chat owns a square in the empty chat list, so the check-in ends with a message in the
    // transient bar.
    ASSERT_TRUE(test::eventually([&] { return !barText(page).isEmpty(); }));
    EXPECT_EQ(barText(page), l10n().checkinNoChatInSquare());
    // Once the check-in ends, the button is enabled again and no check-in square is kept.
    ASSERT_TRUE(test::eventually([&] { return !page->isCheckinRunning(); }));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(page->checkinSquare().has_value());
}

TEST_F(MapPageTest, CheckinLocationRefusedSaysSo)
{
    location->permission = LocationService::Permission::deniedForever;
    MapPage *page = show();
    // The location service is switched off after the page is shown, so only the check-in meets it.
    location->serviceEnabled = false;
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("mapCheckinButton")), Qt::LeftButton);
    ASSERT_TRUE(test::eventually([&] { return !page->isCheckinRunning(); }));
    // The failure is reported in the transient bar with the location error text.
    EXPECT_EQ(barText(page), l10n().checkinLocationError());
}

TEST_F(MapPageTest, CheckinInANonMemberChatOffersToJoinAndOpensIt)
{
    // The fake position 40.7128, -74.006 lies in the square centred at 40.715, -74.005.
    backend->reply("GET", QStringLiteral("/maps/chats"), 200,
        json { { "data",
            json::array({ test::chatJson(
                7, "Harbour", json::array({ test::squareJson(1, 40.715, -74.005) }), "harbour") }) } });
    // The user's own chat list is empty, so the chat found at the position is one the user is not
    // a member of.
    backend->reply("GET", QStringLiteral("/chats"), 200, json { { "data", json::array() } });
    location->permission = LocationService::Permission::deniedForever;
    // Inside the shell on a wide window, where an opened chat goes to the right-hand panel.
    MapPage *page = show(std::nullopt, std::nullopt, 1000, true);
    ASSERT_TRUE(test::eventually([&] { return page->chats().size() == 1; }));
    location->permission = LocationService::Permission::granted;
    // Cleared so the chat id checked at the end can only come from this check-in.
    RightPanelController::instance()->clearSelection();

    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("mapCheckinButton")), Qt::LeftButton);
    // The join offer appears as a modal overlay over the window.
    ASSERT_TRUE(test::eventually([&] { return !ModalOverlay::openOverlays(window.get()).isEmpty(); }));
    QWidget *dialog = ModalOverlay::openOverlays(window.get()).first()->content();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("checkinJoinDialog"));
    // The check-in stays running while the dialog waits, and its square is the one around 40.715,
    // -74.005.
    EXPECT_TRUE(page->isCheckinRunning());
    ASSERT_TRUE(page->checkinSquare().has_value());
    EXPECT_NEAR(page->checkinSquare()->latitude, 40.715, 1e-9);

    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("checkinJoinConfirm")), Qt::LeftButton);
    ASSERT_TRUE(test::eventually([&] { return !page->isCheckinRunning(); }));
    // Wide window: the chat goes to the right-hand panel, selected by its numeric id like everywhere else.
    EXPECT_EQ(RightPanelController::instance()->chatId(), std::optional<QString>(QStringLiteral("7")));
    // Joining opens the chat without posting a check-in.
    EXPECT_TRUE(backend->requestsTo("POST", QStringLiteral("/checkins")).isEmpty());
}

TEST_F(MapPageTest, AppBarOnlyOnNarrowWindows)
{
    location->permission = LocationService::Permission::deniedForever;
    // At width 600 in the shell the page shows its own app bar, with the wallet badge in it.
    MapPage *narrow = show(std::nullopt, std::nullopt, 600, true);
    EXPECT_TRUE(narrow->findChild<QWidget *>(QStringLiteral("mapAppBar"))->isVisible());
    EXPECT_NE(narrow->findChild<QWidget *>(QStringLiteral("walletBalanceBadge")), nullptr);
    // After widening to 1000 the bar hides; the layout reacts to the resize asynchronously, hence
    // the wait.
    window->resize(1000, 700);
    EXPECT_TRUE(test::eventually([&] { return !narrow->findChild<QWidget *>(QStringLiteral("mapAppBar"))->isVisible(); }));
}

TEST_F(MapPageTest, RoundButtonsSitOnTheTrailingSideAndFollowTheDirection)
{
    location->permission = LocationService::Permission::deniedForever;
    MapPage *page = show();
    auto *area = page->findChild<QWidget *>(QStringLiteral("mapArea"));
    ASSERT_NE(area, nullptr);
    const QList<QWidget *> buttons = { page->findChild<QWidget *>(QStringLiteral("mapLocationButton")),
        page->findChild<QWidget *>(QStringLiteral("mapCheckinButton")) };
    // Returns the button's distances from the left and right edges of the map area. QRect's
    // right() is x + width - 1, hence the extra 1. For example, in an area 1000 wide a button at x
    // 930 and 56 wide has right() 985, so the gaps are 930 and 14.
    auto gaps = [&](QWidget *button) {
        return std::pair { button->x(), area->width() - button->geometry().right() - 1 };
    };
    for (QWidget *button : buttons) {
        ASSERT_NE(button, nullptr);
        SCOPED_TRACE(button->objectName().toStdString());
        // Left-to-right: near the right edge.
        const auto [ltrLeft, ltrRight] = gaps(button);
        // A smaller gap on the right means the button sits on the trailing side in left-to-right
        // layout.
        EXPECT_LT(ltrRight, ltrLeft);
        // Right-to-left: mirrored, the same distance in from the left edge, at the same height.
        const int y = button->y();
        // Set on the window, the direction passes to child widgets that have not set their own, so
        // the map area mirrors.
        window->setLayoutDirection(Qt::RightToLeft);
        const auto [rtlLeft, rtlRight] = gaps(button);
        EXPECT_EQ(rtlLeft, ltrRight);
        EXPECT_EQ(rtlRight, ltrLeft);
        EXPECT_EQ(button->y(), y);
        // And back.
        window->setLayoutDirection(Qt::LeftToRight);
        // Switching back restores exactly the original gaps.
        EXPECT_EQ(gaps(button), std::pair(ltrLeft, ltrRight));
    }
}

} // namespace
} // namespace moxil
