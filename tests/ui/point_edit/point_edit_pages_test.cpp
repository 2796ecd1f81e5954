/*
 * Drives the point creation page, location picker, point editor and points list through real
 * widgets. Each test queues canned replies on the fake backend and acts with QTest clicks and key
 * presses. It then waits with eventually or settled for the bloc state, the transient bar text, or
 * the requests the backend recorded. Widgets are found by object name through child, which also
 * records a failure when one is missing. PointEditPagesTest owns a top-level window that the pages
 * live in. Its TearDown dismisses leftover overlays and deletes the window before the base fixture
 * resets the backend.
 */
#include "point_edit_fixture.h"

#include "generated/l10n/app_localizations.h"
#include "map/map_view.h"
#include "presentation/bloc/point_edit/location_picker_bloc.h"
#include "presentation/pages/point/location_picker_page.h"
#include "presentation/pages/point/point_create_map_page.h"
#include "presentation/pages/point/point_edit_page.h"
#include "presentation/pages/point/point_tags_editor.h"
#include "presentation/pages/point/points_list_model.h"
#include "presentation/pages/point/points_list_screen.h"
#include "presentation/pages/point/pushed_page.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "presentation/widgets/elided_label.h"
#include "presentation/widgets/transient_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>

namespace moxil::test {
namespace {

// The creation page checks this path after a pick; pickAllowed answers it with allowed and a base
// cost of 2.
const QString kPermissions = QStringLiteral("/points/check-permissions");

// Returns the first non-empty label text of the transient bar shown for the context, or an empty
// string when no bar is up. Tests compare it with the server's error text.
QString barText(QWidget *context)
{
    QWidget *bar = currentTransientBar(context);
    if (!bar)
        return {};
    for (const QLabel *label : bar->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            return label->text();
    }
    return {};
}

// Finds a descendant by object name. A missing widget records a non-fatal failure that names it,
// and null is still returned.
template<typename T> T *child(QWidget *root, const char *name)
{
    T *found = root->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Dismisses every overlay still open over the context, so dialogs from one case do not leak into
// the next check or outlive the window.
void closeOverlays(QWidget *context)
{
    for (ModalOverlay *overlay : ModalOverlay::openOverlays(context))
        overlay->dismiss();
}

class PointEditPagesTest : public PointEditTest {
protected:
    // The creation page in a wide window (a success then replaces the panel's page, which tests have none of).
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

    // The page is a child of the window and is sized to it before the window is shown, so
    // visibility checks see the laid-out page.
    PointCreateMapPage *openCreatePage()
    {
        window->resize(1000, 900);
        auto *page = new PointCreateMapPage(api, window.get());
        page->resize(window->size());
        window->show();
        return page;
    }

    // Queues an allowed permission reply, feeds the page a pick inside a square that has chat 11,
    // and waits until the bloc reports allowed and the form is visible.
    void pickAllowed(PointCreateMapPage *page)
    {
        backend->reply("GET", kPermissions, 200, { { "data", { { "allowed", true }, { "base_cost", 2 } } } });
        page->applyPick(PointLocationResult {
            59.4372, 24.7453, PointSquare { 59.4375, 24.7455, 11, true, QStringLiteral("#3366FF") } });
        ASSERT_TRUE(eventually([&] { return page->bloc()->state().allowed == true; }));
        ASSERT_TRUE(child<QWidget>(page, "pointCreateForm")->isVisible());
    }

    // Overlays are dismissed and the window with its pages is deleted before the base TearDown
    // checks detached tasks and resets the backend.
    void TearDown() override
    {
        closeOverlays(window.get());
        window.reset();
        PointEditTest::TearDown();
    }
};

// Before a pick only the hint shows. After the pick the cost reads the base cost of 2. Pressing
// create with an empty name shows the name error and sends no POST.
TEST_F(PointEditPagesTest, CreationShowsNothingBeforeAPickAndNeedsAName)
{
    PointCreateMapPage *page = openCreatePage();
    EXPECT_TRUE(child<QWidget>(page, "pointCreateSelectHint")->isVisible());
    EXPECT_FALSE(child<QWidget>(page, "pointCreateButton")->isVisible());

    pickAllowed(page);
    EXPECT_FALSE(child<QWidget>(page, "pointCreateSelectHint")->isVisible());
    EXPECT_EQ(child<QLabel>(page, "pointCreateCost")->text(), QStringLiteral("Cost: 2 tolven/month"));
    QTest::mouseClick(child<QPushButton>(page, "pointCreateButton"), Qt::LeftButton);
    EXPECT_TRUE(child<QLabel>(page, "pointNameError")->isVisible());
    EXPECT_EQ(child<QLabel>(page, "pointNameError")->text(), QStringLiteral("Enter a point name"));
    // Letting pending work settle gives a POST that should not exist the chance to arrive before
    // the request list is checked.
    ASSERT_TRUE(settled());
    EXPECT_TRUE(backend->requestsTo("POST", QStringLiteral("/points")).isEmpty());
}

TEST_F(PointEditPagesTest, CreationDoublePressCreatesOnce)
{
    PointCreateMapPage *page = openCreatePage();
    pickAllowed(page);
    backend->reply("POST", QStringLiteral("/points"), 201, { { "data", pointJson(88) } });
    QTest::keyClicks(child<QLineEdit>(page, "pointNameField"), QStringLiteral("Harbour"));
    // The QPointer becomes null if the page is deleted after the first click, so the second click
    // and the wait below never touch a deleted page.
    QPointer<PointCreateMapPage> guard(page);
    auto *button = child<QPushButton>(page, "pointCreateButton");
    QSignalSpy created(page->bloc(), &PointCreateBloc::created);
    QTest::mouseClick(button, Qt::LeftButton);
    if (guard)
        QTest::mouseClick(button, Qt::LeftButton);
    // Either the page is gone or exactly one created signal arrived; in both cases the backend
    // must have seen exactly one POST.
    ASSERT_TRUE(eventually([&] { return !guard || created.size() == 1; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(backend->requestsTo("POST", QStringLiteral("/points")).size(), 1);
}

// A 403 refusal must be shown with its server text, while the name, phone, tag and create button
// stay as the user left them.
TEST_F(PointEditPagesTest, ARefusedCreationKeepsTheFormAsTyped)
{
    PointCreateMapPage *page = openCreatePage();
    pickAllowed(page);
    backend->reply("POST", QStringLiteral("/points"), 403, { { "error", "The chat closed its map today" } });
    QTest::keyClicks(child<QLineEdit>(page, "pointNameField"), QStringLiteral("Harbour"));
    QTest::keyClicks(child<QLineEdit>(page, "tagInput"), QStringLiteral("fresh fish"));
    // Return adds the typed tag; the tag rule removes the inner blank and prefixes #, giving
    // #freshfish.
    QTest::keyClick(child<QLineEdit>(page, "tagInput"), Qt::Key_Return);
    // The switch is turned on through its checked property; the phone typed next counts only while
    // the switch is on, as countedContacts in the rules test shows.
    page->findChild<QWidget *>(QStringLiteral("pointPhoneSwitch"))->setProperty("checked", true);
    QTest::keyClicks(child<QLineEdit>(page, "pointPhoneField"), QStringLiteral("+372 5555"));
    // Tag and phone count in the total and, the same way, in the breakdown.
    EXPECT_EQ(child<QLabel>(page, "pointCreateCost")->text(), QStringLiteral("Cost: 4 tolven/month"));
    // The breakdown lists the phone as one extra field, matching its share of the total: 2 base +
    // 1 tag + 1 phone = 4.
    EXPECT_TRUE(child<QLabel>(page, "pointCreateBreakdown")->text().endsWith(QStringLiteral("Extra fields: 1")));

    QTest::mouseClick(child<QPushButton>(page, "pointCreateButton"), Qt::LeftButton);
    // Waits until the bar shows the error text from the 403 body, unchanged.
    ASSERT_TRUE(eventually([&] { return barText(window.get()) == QStringLiteral("The chat closed its map today"); }));
    EXPECT_EQ(child<QLineEdit>(page, "pointNameField")->text(), QStringLiteral("Harbour"));
    EXPECT_EQ(child<QLineEdit>(page, "pointPhoneField")->text(), QStringLiteral("+372 5555"));
    EXPECT_EQ(child<PointTagsEditor>(page, "pointTagsEditor")->tags(), QStringList { QStringLiteral("#freshfish") });
    EXPECT_TRUE(child<QPushButton>(page, "pointCreateButton")->isEnabled());
    EXPECT_TRUE(child<QWidget>(page, "pointCreateForm")->isVisible());
}

// A 402 reply carrying each of the two error texts must open its own dialog, identified by the
// dialog content's object name.
TEST_F(PointEditPagesTest, ShortageAndUnverifiedEmailOpenTheSharedDialogs)
{
    PointCreateMapPage *page = openCreatePage();
    pickAllowed(page);
    QTest::keyClicks(child<QLineEdit>(page, "pointNameField"), QStringLiteral("Harbour"));
    // Collects object names only from overlays that are open, not dismissed, and have content, so
    // an overlay that is closing is not counted.
    const auto openDialogs = [&] {
        QStringList names;
        for (ModalOverlay *overlay : ModalOverlay::openOverlays(window.get())) {
            if (!overlay->isDismissed() && overlay->content())
                names << overlay->content()->objectName();
        }
        return names;
    };
    const struct {
        const char *error;
        const char *dialog;
    } cases[] = { { "Insufficient funds", "insufficientFundsDialog" },
        { "email_not_verified", "emailNotVerifiedDialog" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        const QString error = QString::fromLatin1(c.error);
        backend->reply("POST", QStringLiteral("/points"), 402, { { "error", c.error } });
        // The POST count is taken before the click, so the wait below sees this case's request and
        // not the previous case's.
        const auto posts = backend->requestsTo("POST", QStringLiteral("/points")).size();
        QTest::mouseClick(child<QPushButton>(page, "pointCreateButton"), Qt::LeftButton);
        ASSERT_TRUE(eventually([&] { return backend->requestsTo("POST", QStringLiteral("/points")).size() > posts; }));
        // Waiting until creating is false ensures the reply has been handled before the open
        // dialogs are read.
        ASSERT_TRUE(eventually([&] { return !page->bloc()->state().creating; }));
        // Its own dialog, and the refusal is not also reported as a plain error.
        ASSERT_TRUE(eventually([&] { return !openDialogs().isEmpty(); }));
        EXPECT_EQ(openDialogs(), QStringList { QString::fromLatin1(c.dialog) });
        EXPECT_FALSE(barText(window.get()).contains(error)) << barText(window.get()).toStdString();
        // Closing the dialog lets the next case expect a list holding exactly its own dialog.
        closeOverlays(window.get());
    }
}

TEST_F(PointEditPagesTest, PickerTakesATapOnlyInsideALoadedSquare)
{
    // The second square has no chat_id, so a tap inside it is refused the same way as a tap
    // outside every square.
    backend->reply("GET", QStringLiteral("/maps/squares"), 200,
        { { "data",
            json::array({ { { "latitude", 59.4375 }, { "longitude", 24.7455 }, { "chat_id", 11 } },
                { { "latitude", 59.4275 }, { "longitude", 24.7455 } } }) } });
    window->resize(700, 900);
    // pushPointPage covers this plain opener, which fills the window, with the picker. The
    // callback stores whatever value the picker returns.
    auto *opener = new QWidget(window.get());
    opener->resize(window->size());
    window->show();
    std::optional<QVariant> result;
    auto *picker = new LocationPickerPage(59.4372, 24.7453, 14, QStringLiteral("☕"), api);
    pushPointPage(opener, picker, [&](const QVariant &value) { result = value; });
    // At least one squares load must have finished, or taps would be judged against an empty list.
    ASSERT_TRUE(eventually([&] { return picker->bloc()->state().loads >= 1; }));
    map::MapView *map = picker->mapView();
    ASSERT_TRUE(isCoveringPointPage(picker));

    // Outside every square, and inside the square that has no chat: a red bar, the page stays.
    for (const map::LatLng where : { map::LatLng { 59.4420, 24.7453 }, map::LatLng { 59.4290, 24.7453 } }) {
        const QPointF at = map->toScreen(where);
        // Each tap point must land on the map widget, so a miss is not mistaken for a refused tap.
        ASSERT_TRUE(map->rect().contains(at.toPoint()));
        QTest::mouseClick(map, Qt::LeftButton, {}, at.toPoint());
        ASSERT_TRUE(eventually([&] { return !barText(window.get()).isEmpty(); }));
        EXPECT_EQ(barText(window.get()), QStringLiteral("A point can only be added inside an existing chat square"));
        EXPECT_FALSE(result.has_value());
    }

    // The start position lies in the square that has chat 11, so this tap is accepted and the page
    // returns a PointLocationResult.
    const QPointF inside = map->toScreen({ 59.4372, 24.7453 });
    QTest::mouseClick(map, Qt::LeftButton, {}, inside.toPoint());
    ASSERT_TRUE(eventually([&] { return result.has_value(); }));
    ASSERT_TRUE(result->canConvert<PointLocationResult>());
    const PointLocationResult picked = result->value<PointLocationResult>();
    // A tolerance of 1e-4 degrees allows for the tap position being rounded to whole screen
    // pixels.
    EXPECT_NEAR(picked.latitude, 59.4372, 1e-4);
    EXPECT_EQ(picked.square.chatId, 11);
}

// In the smallest window, with its back button and its location button beside it, the picker's title is drawn
// whole or cut with an ellipsis, never cut off at the label's edge.
TEST_F(PointEditPagesTest, PickerTitleFitsOrElidesInTheSmallestWindow)
{
    // Covers three languages, one of them right-to-left. Each pass builds a fresh opener and
    // picker at a width of 360 px.
    for (const QString &language : { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ar") }) {
        SCOPED_TRACE(language.toStdString());
        AppLocalizations::load(language);
        window->resize(360, 560);
        auto *opener = new QWidget(window.get());
        opener->resize(window->size());
        window->show();
        auto *picker = new LocationPickerPage(59.4372, 24.7453, 14, QStringLiteral("☕"), api);
        pushPointPage(opener, picker, [](const QVariant &) {});
        // Waits until the pushed picker has its full 360 px width, so the title is measured at its
        // final size.
        ASSERT_TRUE(eventually([&] { return picker->isVisible() && picker->width() == 360; }));
        // One more event pass lets the layout finish before the title is checked.
        QCoreApplication::processEvents();
        auto *title = child<QLabel>(picker, "locationPickerTitle");
        ASSERT_NE(title, nullptr);
        const QString text = AppLocalizations::of().selectLocationFirst();
        EXPECT_EQ(title->text(), text);
        // An ElidedLabel must show one line that is either the whole text or ends in an ellipsis,
        // and isElided must agree with which it is. A plain QLabel must instead have room for the
        // full text.
        if (const auto *elided = qobject_cast<ElidedLabel *>(title)) {
            const QStringList shown = elided->shownLines();
            ASSERT_EQ(shown.size(), 1);
            EXPECT_TRUE(shown.first() == text || shown.first().endsWith(QChar(0x2026))) << shown.first().toStdString();
            EXPECT_EQ(elided->isElided(), shown.first() != text);
        } else {
            EXPECT_LE(title->fontMetrics().horizontalAdvance(text), title->contentsRect().width())
                << "cut at the label's edge";
        }
        // Deleting the opener and closing overlays clears this pass before the next language is
        // loaded.
        delete opener;
        closeOverlays(window.get());
    }
    // Leaves English loaded, the same language the fixture's SetUp loads.
    AppLocalizations::load(QStringLiteral("en"));
}

TEST_F(PointEditPagesTest, EditorKeepsTheFormWhenTheServerRefusesAndClosesWithTheSavedPoint)
{
    // The editor loads the base cost and username history of point 5. The first PUT is refused
    // with 400.
    backend->reply("GET", QStringLiteral("/points/5/base-cost"), 200, { { "data", { { "base_cost", 2 } } } });
    backend->reply("GET", QStringLiteral("/points/5/username-history"), 200, { { "data", json::array() } });
    backend->reply("PUT", QStringLiteral("/points/5"), 400, { { "error", "Name contains a banned word" } });
    window->resize(700, 900);
    auto *opener = new QWidget(window.get());
    window->show();
    std::optional<QVariant> result;
    auto *page = new PointEditPage(Point::fromJson(pointJson(5)), api);
    pushPointPage(opener, page, [&](const QVariant &value) { result = value; });
    // The form is checked only after the base cost has loaded, since the cost line depends on it.
    ASSERT_TRUE(eventually([&] { return page->bloc()->state().costLoaded; }));
    // Phone given, website not; colour from "#FF5722" selected; base 2 + phone + one tag.
    EXPECT_TRUE(child<QWidget>(page, "pointEditPhoneSwitch")->property("checked").toBool());
    EXPECT_FALSE(child<QWidget>(page, "pointEditWebsiteSwitch")->property("checked").toBool());
    EXPECT_EQ(child<QLabel>(page, "pointEditCost")->text(), QStringLiteral("Monthly renewal: 4 tolvens"));

    auto *name = child<QLineEdit>(page, "pointEditName");
    // Selecting everything first makes the typed text replace the old name.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Banned Cafe"));
    QTest::mouseClick(child<QPushButton>(page, "pointEditSave"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return barText(window.get()) == QStringLiteral("Name contains a banned word"); }));
    EXPECT_EQ(name->text(), QStringLiteral("Banned Cafe"));
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(child<QPushButton>(page, "pointEditSave")->isEnabled());

    // The second save succeeds, and the page hands the returned point, named Fine Cafe, back
    // through the callback.
    backend->reply("PUT", QStringLiteral("/points/5"), 200, { { "data", pointJson(5, "Fine Cafe") } });
    QTest::mouseClick(child<QPushButton>(page, "pointEditSave"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return result.has_value(); }));
    EXPECT_EQ(result->value<Point>().name, QStringLiteral("Fine Cafe"));
    // The last PUT body still carries the name as typed. The colour is in lower case, as
    // colorToHex writes it, and the switched-off website is sent as an empty string.
    const auto sent = backend->requestsTo("PUT", QStringLiteral("/points/5")).last().body;
    EXPECT_EQ(sent["name"], "Banned Cafe");
    EXPECT_EQ(sent["color"], "#ff5722");
    EXPECT_EQ(sent["website"], "");
}

TEST_F(PointEditPagesTest, PointsListShowsCardsAndTheEmptyView)
{
    json park = pointJson(2, "Town Park");
    park["category"] = "park";
    park["latitude"] = 55.75;
    park["longitude"] = 37.6;
    // The chat 11 reply is a bare array, not wrapped in data. The second point is moved to 55.75,
    // 37.6 to test the position line.
    backend->reply("GET", QStringLiteral("/chats/11/points"), 200, json::array({ pointJson(1), park }));
    window->resize(700, 900);
    auto *screen = new PointsListScreen(QStringLiteral("11"), window.get());
    screen->resize(window->size());
    window->show();
    ASSERT_TRUE(eventually([&] { return screen->model()->rowCount() == 2; }));
    EXPECT_TRUE(child<QListView>(screen, "pointsListView")->isVisible());
    const Point second = screen->model()->index(1).data(PointsListModel::PointRole).value<Point>();
    EXPECT_EQ(PointCardDelegate::positionLine(second), QStringLiteral("55.7500, 37.6000"));
    EXPECT_EQ(PointCardDelegate::ratingLine(second), QStringLiteral("4.0 (12 check-ins)"));
    screen->grab(); // paints every card

    // A second screen for chat 12 receives an empty array and must show the empty view once its
    // bloc reaches PointsLoaded.
    backend->reply("GET", QStringLiteral("/chats/12/points"), 200, json::array());
    auto *empty = new PointsListScreen(QStringLiteral("12"), window.get());
    empty->resize(window->size());
    empty->show();
    ASSERT_TRUE(eventually([&] { return std::holds_alternative<PointsLoaded>(empty->bloc()->state()); }));
    EXPECT_TRUE(child<QWidget>(empty, "pointsListEmpty")->isVisible());
    EXPECT_EQ(child<QLabel>(empty, "pointsListEmptyTitle")->text(), QStringLiteral("No points in this chat"));
}

} // namespace
} // namespace moxil::test
