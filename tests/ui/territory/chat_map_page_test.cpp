// The chat territory map page offscreen against the fake backend.

#include "presentation/shell/main_layout.h"
#include "map/map_view.h"
#include "presentation/bloc/territory/territory_management_bloc.h"
#include "presentation/navigation/right_panel_stack.h"
#include "presentation/pages/territory/chat_map_page.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "ui/territory/territory_fixture.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace moxil {
namespace {

using test::json;

// Drives the chat territory map page for chat 7 offscreen against the fake backend, with canned
// replies for the territory and chat-info paths set before each page opens. Each test builds a
// ChatMapPage and waits until its map has a size and the role lookup has been answered. It then
// clicks markers or map points and reads the selection panel, the action entries and the modal
// overlays by object name. The fixture destroys the page before the shared territory teardown
// runs, and tests that open several pages reset each one before the next case.
const QString territoryPath = QStringLiteral("/chats/7/territory");
const QString infoPath = QStringLiteral("/chats/7");

// Chat 7 owns two squares and has two neighbours. s1 is chat 7's level 2 square. s4 is owned but
// has no vertices, so it gets no marker. s2 belongs to chat 9, is attackable at level 3 and
// carries a colour that does not parse. s3 is a free neighbour. Owned squares go in "squares" and
// neighbours in "adjacentSquares".
json territoryReply()
{
    json own = test::territorySquareJson("s1", 50.505, 30.515);
    own["is_owned"] = true;
    own["chat_id"] = 7;
    own["level"] = 2;
    own["checkin_count"] = 0;
    json noOutline = test::territorySquareJson("s4", 50.525, 30.515, false);
    noOutline["is_owned"] = true;
    json enemy = test::territorySquareJson("s2", 50.515, 30.515);
    enemy["is_adjacent"] = true;
    enemy["is_attackable"] = true;
    enemy["chat_id"] = 9;
    // Not a colour, so painting and selecting s2 must cope with a colour that does not parse.
    enemy["chat_color"] = "not a colour";
    enemy["level"] = 3;
    json free = test::territorySquareJson("s3", 50.495, 30.515);
    free["is_adjacent"] = true;
    return { { "data",
        { { "chat", test::territoryChatJson(7) }, { "squares", json::array({ own, noOutline }) },
            { "adjacentSquares", json::array({ enemy, free }) } } } };
}

// The actions block carries the role and the territory-management right, the two values from which
// the page decides whether to offer square actions.
json infoReply(const char *role, bool canManageTerritory)
{
    return { { "data",
        { { "chat", test::territoryChatJson(7) },
            { "actions", { { "role", role }, { "can_manage_territory", canManageTerritory } } } } } };
}

// Counts the overlays returned for context whose content widget has the given object name. An
// overlay already dismissed is not counted, so a closing dialog reads as gone.
int overlaysNamed(QWidget *context, const QString &name)
{
    int count = 0;
    for (ModalOverlay *overlay : ModalOverlay::openOverlays(context)) {
        if (!overlay->isDismissed() && overlay->content() && overlay->content()->objectName() == name)
            ++count;
    }
    return count;
}

class ChatMapPageTest : public test::TerritoryScreenTest {
protected:
    // The page goes first, so it is destroyed while the backend and registry still exist and
    // before the base TearDown checks that detached tasks have ended.
    void TearDown() override
    {
        page.reset();
        TerritoryScreenTest::TearDown();
    }

    // Returns once the map has a width, so marker rectangles and screen positions are meaningful,
    // and once the chat-info request has been made and its handling has run.
    void open()
    {
        page = std::make_unique<ChatMapPage>(QStringLiteral("7"));
        page->resize(900, 760);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        ASSERT_TRUE(test::eventually([&] { return page->content() && page->content()->mapView()->width() > 0; }));
        // The role lookup has been answered and applied once the backend saw it and the events ran.
        ASSERT_TRUE(test::eventually([&] { return !backend->requestsTo("GET", infoPath).isEmpty(); }));
        ASSERT_TRUE(test::settled());
    }

    map::MapView *mapView() const { return page->content()->mapView(); }

    // Clicks the centre of a marker's rectangle and fails, naming the key, when that marker is not
    // drawn.
    void tapMarker(const QString &layer, const QString &key)
    {
        const std::optional<QRectF> box = mapView()->markerRect(layer, key);
        ASSERT_TRUE(box) << key.toStdString();
        QTest::mouseClick(mapView(), Qt::LeftButton, {}, box->center().toPoint());
    }

    QWidget *find(const char *name) const { return page->findChild<QWidget *>(QLatin1String(name)); }

    std::unique_ptr<ChatMapPage> page;
};

TEST_F(ChatMapPageTest, LoadedMapSelectsByMarkerAndClearsOnEmptyMap)
{
    backend->reply("GET", territoryPath, 200, territoryReply());
    backend->reply("GET", infoPath, 200, infoReply("member", false));
    open();

    // Marker keys carry the square's centre as lat-lng, so s1 at 50.505, 30.515 is
    // own-square-50.505-30.515.
    const QString own = QStringLiteral("own-square-50.505-30.515");
    EXPECT_TRUE(mapView()->markerRect(QStringLiteral("owned-squares-marker-layer"), own));
    EXPECT_TRUE(mapView()->markerRect(
        QStringLiteral("non-owned-squares-marker-layer"), QStringLiteral("other-square-50.515-30.515")));
    EXPECT_TRUE(mapView()->markerRect(
        QStringLiteral("non-owned-squares-marker-layer"), QStringLiteral("other-square-50.495-30.515")));
    EXPECT_FALSE(
        mapView()->markerRect(QStringLiteral("owned-squares-marker-layer"), QStringLiteral("own-square-50.525-30.515")))
        << "a square without outline is not drawn";
    // Before any selection the panel shows the hint.
    ASSERT_TRUE(find("squarePanelHint"));

    tapMarker(QStringLiteral("owned-squares-marker-layer"), own);
    ASSERT_TRUE(test::eventually([&] { return find("squareInfoPanel") != nullptr; }));
    auto *coords = page->findChild<QLabel *>(QStringLiteral("squareCoordsLabel"));
    ASSERT_TRUE(coords);
    // Coordinates are shown with four decimals: 50.505 becomes 50.5050.
    EXPECT_EQ(
        coords->text(), AppLocalizations::of().squareCoords(QStringLiteral("50.5050"), QStringLiteral("30.5150")));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("squareLevelChip"))->text(), QStringLiteral("Lv.2"));
    EXPECT_FALSE(find("squareActionsPanel")) << "a plain member gets no actions";

    // The enemy square with an unreadable colour still paints and selects.
    tapMarker(QStringLiteral("non-owned-squares-marker-layer"), QStringLiteral("other-square-50.515-30.515"));
    ASSERT_TRUE(test::eventually([&] {
        auto *level = page->findChild<QLabel *>(QStringLiteral("squareLevelChip"));
        return level && level->text() == QStringLiteral("Lv.3");
    }));
    // With s2 selected, rendering the map must still yield an image despite s2's unreadable
    // colour.
    const QImage rendered = mapView()->renderImage(1);
    EXPECT_FALSE(rendered.isNull());

    // (6, 6) lies in the top-left corner of the map, beside every square and marker, so the click
    // empties the selection and brings the hint back.
    QTest::mouseClick(mapView(), Qt::LeftButton, {}, QPoint(6, 6));
    ASSERT_TRUE(test::eventually([&] { return find("squarePanelHint") != nullptr; }));
    EXPECT_FALSE(find("squareInfoPanel"));
}

TEST_F(ChatMapPageTest, ATapInsideASquaresAreaSelectsIt)
{
    backend->reply("GET", territoryPath, 200, territoryReply());
    backend->reply("GET", infoPath, 200, infoReply("member", false));
    open();

    struct Case {
        const char *name;
        map::LatLng centre;
        QString markerLayer;
        QString markerKey;
        QString level;
    };
    const Case cases[] = {
        { "own square", { 50.505, 30.515 }, QStringLiteral("owned-squares-marker-layer"),
            QStringLiteral("own-square-50.505-30.515"), QStringLiteral("Lv.2") },
        { "enemy square", { 50.515, 30.515 }, QStringLiteral("non-owned-squares-marker-layer"),
            QStringLiteral("other-square-50.515-30.515"), QStringLiteral("Lv.3") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Near the square's south-west corner, well away from its flag.
        const QPointF at = mapView()->toScreen({ c.centre.latitude - 0.004, c.centre.longitude - 0.004 });
        // Vertices span ±0.005° around the centre, so going −0.004 on both axes lands 0.001°
        // inside the south-west corner. For s1 the point 50.501, 30.511 lies within 50.500–50.510
        // and 30.510–30.520.
        ASSERT_TRUE(mapView()->rect().contains(at.toPoint()));
        const std::optional<QRectF> flag = mapView()->markerRect(c.markerLayer, c.markerKey);
        ASSERT_TRUE(flag);
        ASSERT_FALSE(flag->contains(at)) << "the tap must miss the flag";
        QTest::mouseClick(mapView(), Qt::LeftButton, {}, at.toPoint());
        ASSERT_TRUE(test::eventually([&] {
            auto *level = page->findChild<QLabel *>(QStringLiteral("squareLevelChip"));
            return level && level->text() == c.level;
        }));
    }
    // The last case selected s2, so the label shows its centre.
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("squareCoordsLabel"))->text(),
        AppLocalizations::of().squareCoords(QStringLiteral("50.5150"), QStringLiteral("30.5150")));

    // Beside every square the selection clears.
    QTest::mouseClick(mapView(), Qt::LeftButton, {}, QPoint(6, 6));
    ASSERT_TRUE(test::eventually([&] { return find("squarePanelHint") != nullptr; }));
}

TEST_F(ChatMapPageTest, ActionsFollowTheRoleLookup)
{
    struct Case {
        const char *name;
        int status;
        json reply;
        bool offered;
    };
    // The owner, or a member with can_manage_territory, gets actions. An admin without the right
    // and a failed lookup get none, so a lookup error grants nothing.
    const QList<Case> cases = {
        { "owner", 200, infoReply("owner", false), true },
        { "member who may manage territory", 200, infoReply("member", true), true },
        { "admin without the right", 200, infoReply("admin", false), false },
        { "failed lookup", 500, json { { "error", "boom" } }, false },
    };
    backend->reply("GET", territoryPath, 200, territoryReply());
    // Each case opens a fresh page, so the role lookup is made again with that case's reply.
    // clearRequests makes open() wait for this page's own info request rather than an earlier one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend->clearRequests();
        backend->reply("GET", infoPath, c.status, c.reply);
        open();
        EXPECT_EQ(page->canManageTerritory(), c.offered);
        tapMarker(QStringLiteral("owned-squares-marker-layer"), QStringLiteral("own-square-50.505-30.515"));
        ASSERT_TRUE(test::eventually([&] { return find("squareInfoPanel") != nullptr; }));
        // Upgrade is the entry offered on an own square, so its presence stands for the actions
        // panel.
        EXPECT_EQ(find("squareActionUpgrade") != nullptr, c.offered);
        // Destroyed before the next case opens another page into the same member.
        page.reset();
    }
}

TEST_F(ChatMapPageTest, InsufficientFundsOpensTheDialogOncePerRefusal)
{
    backend->reply("GET", territoryPath, 200, territoryReply());
    backend->reply("GET", infoPath, 200, infoReply("owner", false));
    // Every attack on s2 is refused with 400 and this error text, which the page must turn into
    // the insufficient-funds dialog.
    backend->reply(
        "POST", QStringLiteral("/chats/7/squares/s2/attack"), 400, json { { "error", "INSUFFICIENT FUNDS" } });
    open();

    const QString enemy = QStringLiteral("other-square-50.515-30.515");
    tapMarker(QStringLiteral("non-owned-squares-marker-layer"), enemy);
    ASSERT_TRUE(test::eventually([&] { return find("squareActionAttack") != nullptr; }));
    auto *entry = find("squareActionAttack");
    // Attacking s2 at level 3 costs level + 1, which is 4.
    EXPECT_EQ(entry->findChild<QLabel *>(QStringLiteral("actionCost"))->text(), AppLocalizations::of().attackCost(4));
    QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
    ASSERT_TRUE(test::eventually([&] { return overlaysNamed(page.get(), QStringLiteral("attackSquareDialog")) == 1; }));
    auto *confirm = page->window()->findChild<QPushButton *>(QStringLiteral("dialogConfirm"));
    ASSERT_TRUE(confirm);
    QTest::mouseClick(confirm, Qt::LeftButton);

    ASSERT_TRUE(
        test::eventually([&] { return overlaysNamed(page.get(), QStringLiteral("insufficientFundsDialog")) == 1; }));
    // One refusal gives one POST and one dialog.
    EXPECT_EQ(backend->requestsTo("POST", QStringLiteral("/chats/7/squares/s2/attack")).size(), 1);
    // The map came back with the same square selected.
    ASSERT_TRUE(page->content());
    auto *level = page->findChild<QLabel *>(QStringLiteral("squareLevelChip"));
    ASSERT_TRUE(level);
    EXPECT_EQ(level->text(), QStringLiteral("Lv.3"));

    // A later selection carries the flag along without a second dialog.
    QTest::mouseClick(mapView(), Qt::LeftButton, {}, QPoint(6, 6));
    ASSERT_TRUE(test::eventually([&] { return find("squarePanelHint") != nullptr; }));
    ASSERT_TRUE(test::settled());
    // After the selection change and settled queues the count is still 1, so the refusal is not
    // shown again.
    EXPECT_EQ(overlaysNamed(page.get(), QStringLiteral("insufficientFundsDialog")), 1);
}

// The add, attack and upgrade confirmations of a territory map in the right-hand panel go with the page when a
// narrowing window discards the panel; nothing is left that would send for the page that went.
TEST_F(ChatMapPageTest, SquareConfirmationsGoWithThePanelPage)
{
    backend->reply("GET", territoryPath, 200, territoryReply());
    backend->reply("GET", infoPath, 200, infoReply("owner", false));
    struct Case {
        const char *layer;
        const char *marker;
        const char *action;
        const char *dialog;
    };
    const QList<Case> cases = {
        { "owned-squares-marker-layer", "own-square-50.505-30.515", "squareActionUpgrade", "upgradeSquareDialog" },
        { "non-owned-squares-marker-layer", "other-square-50.495-30.515", "squareActionAdd", "addSquareDialog" },
        { "non-owned-squares-marker-layer", "other-square-50.515-30.515", "squareActionAttack", "attackSquareDialog" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dialog);
        // At 1280 wide the layout has a right-hand panel to push the map into.
        auto layout = std::make_unique<MainLayout>(new QWidget(), 0, nullptr);
        layout->resize(1280, 800);
        layout->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(layout.get()));
        ASSERT_TRUE(layout->rightPanel());
        // QPointer turns null when the panel deletes the page, which is how the narrow resize is
        // detected below.
        QPointer<ChatMapPage> map = new ChatMapPage(QStringLiteral("7"));
        layout->rightPanel()->push(map);
        ASSERT_TRUE(test::eventually([&] { return map->content() && map->content()->mapView()->width() > 0; }));
        // The owner role makes the page offer every action entry these cases need.
        ASSERT_TRUE(test::eventually([&] { return map->canManageTerritory(); }));
        ASSERT_TRUE(test::settled());

        const std::optional<QRectF> box
            = map->content()->mapView()->markerRect(QLatin1String(c.layer), QLatin1String(c.marker));
        ASSERT_TRUE(box);
        QTest::mouseClick(map->content()->mapView(), Qt::LeftButton, {}, box->center().toPoint());
        QWidget *entry = nullptr;
        ASSERT_TRUE(test::eventually([&] { return (entry = map->findChild<QWidget *>(QLatin1String(c.action))); }));
        QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
        ASSERT_TRUE(test::eventually([&] { return overlaysNamed(layout.get(), QLatin1String(c.dialog)) == 1; }));
        QPointer<QPushButton> confirm = layout->findChild<QPushButton *>(QStringLiteral("dialogConfirm"));
        ASSERT_TRUE(confirm);

        // Requests from opening and confirming the setup are cleared, so any request left after
        // the resize must come from the discarded page.
        ASSERT_TRUE(test::settled());
        backend->clearRequests();
        // At 420 wide the panel is dropped, and with it the page and its pending confirmation.
        layout->resize(420, 860);
        ASSERT_TRUE(test::eventually([&] { return !map; })) << "the narrow layout has no panel";
        EXPECT_EQ(overlaysNamed(layout.get(), QLatin1String(c.dialog)), 0);
        // If a confirm button survived and is still visible, pressing it must still send nothing.
        if (confirm && confirm->isVisible())
            QTest::mouseClick(confirm, Qt::LeftButton);
        ASSERT_TRUE(test::settled());
        for (const auto &request : backend->requests())
            ADD_FAILURE() << "sent for a page that went: " << request.method.constData() << " "
                          << request.path.toStdString();
        // Deferred deletes are flushed so the old layout's widgets are gone before the next case
        // builds a new layout.
        layout.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ChatMapPageTest, ErrorShowsTheTextAndRetryLoadsAgain)
{
    backend->reply("GET", territoryPath, 500, json { { "error", "territory down" } });
    backend->reply("GET", infoPath, 200, infoReply("owner", false));
    // open() is not used here, because it waits for map content that a failed territory load never
    // shows.
    page = std::make_unique<ChatMapPage>(QStringLiteral("7"));
    page->resize(900, 760);
    page->show();
    ASSERT_TRUE(test::eventually([&] { return find("chatMapRetry") != nullptr; }));
    auto *message = page->findChild<QLabel *>(QStringLiteral("chatMapErrorMessage"));
    ASSERT_TRUE(message);
    EXPECT_FALSE(message->text().isEmpty());

    // The retry gets a good reply. Two GETs show that retry asked the backend again.
    backend->reply("GET", territoryPath, 200, territoryReply());
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("chatMapRetry")), Qt::LeftButton);
    ASSERT_TRUE(test::eventually([&] { return page->content() != nullptr; }));
    EXPECT_EQ(backend->requestsTo("GET", territoryPath).size(), 2);
}

TEST_F(ChatMapPageTest, AResizedMapFitsTheTerritoryAgainUntilTheUserMovesIt)
{
    backend->reply("GET", territoryPath, 200, territoryReply());
    backend->reply("GET", infoPath, 200, infoReply("member", false));
    open();
    // The drawn squares, their centres a hundredth of a degree apart from north to south.
    const QList<std::pair<QString, QString>> markers = {
        { QStringLiteral("owned-squares-marker-layer"), QStringLiteral("own-square-50.505-30.515") },
        { QStringLiteral("non-owned-squares-marker-layer"), QStringLiteral("other-square-50.515-30.515") },
        { QStringLiteral("non-owned-squares-marker-layer"), QStringLiteral("other-square-50.495-30.515") },
    };
    // True only when every drawn marker exists and its centre falls inside the map widget.
    const auto allShown = [&] {
        for (const auto &[layer, key] : markers) {
            const std::optional<QRectF> box = mapView()->markerRect(layer, key);
            if (!box || !mapView()->rect().contains(box->center().toPoint()))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(allShown());
    const int tallMap = mapView()->height();

    // A third of the height: at the zoom fitted to the tall map the outer squares would lie outside.
    page->resize(900, 330);
    ASSERT_TRUE(test::eventually([&] { return mapView()->height() < tallMap / 2; }));
    EXPECT_TRUE(allShown());

    // Once the user has moved the map, a resize keeps the user's camera.
    mapView()->moveTo({ 50.6, 30.6 }, 14, map::CameraChangeCause::drag);
    page->resize(900, 760);
    ASSERT_TRUE(test::eventually([&] { return mapView()->height() == tallMap; }));
    EXPECT_NEAR(mapView()->centre().latitude, 50.6, 1e-9);
    EXPECT_NEAR(mapView()->centre().longitude, 30.6, 1e-9);
    EXPECT_DOUBLE_EQ(mapView()->zoom(), 14);
}

TEST_F(ChatMapPageTest, TerritoryWithoutSquaresStartsAtTheDefaultCamera)
{
    // With no squares there is nothing to fit, so the page must start from its fixed camera and
    // zoom limits.
    backend->reply("GET", territoryPath, 200, json { { "data", { { "chat", test::territoryChatJson(7) } } } });
    backend->reply("GET", infoPath, 200, infoReply("owner", false));
    open();
    EXPECT_NEAR(mapView()->centre().latitude, 50.5, 1e-6);
    EXPECT_NEAR(mapView()->centre().longitude, 30.51, 1e-6);
    EXPECT_DOUBLE_EQ(mapView()->zoom(), 15);
    EXPECT_DOUBLE_EQ(mapView()->minZoom(), 12);
    EXPECT_DOUBLE_EQ(mapView()->maxZoom(), 19);
}

} // namespace
} // namespace moxil
