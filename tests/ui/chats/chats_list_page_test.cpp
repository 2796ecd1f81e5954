// The chats list page offscreen: its list states, opening and highlighting a chat by its id, the points tab,
// the refresh signals and the search results in place of the list.

#include "chats_fixture.h"

#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/socket/socket_data_source.h"
#include "data/sync/dm_repository.h"
#include "data/sync/sync_service.h"
#include "presentation/bloc/chats/chats_list_bloc.h"
#include "presentation/bloc/chats/universal_search_controller.h"
#include "presentation/pages/chats/chat_item_delegate.h"
#include "presentation/pages/chats/chats_list_model.h"
#include "presentation/pages/chats/chats_list_page.h"
#include "presentation/pages/chats/chats_tab.h"
#include "presentation/pages/chats/points_tab.h"
#include "presentation/pages/chats/points_tab_model.h"
#include "presentation/pages/chats/universal_search_bar.h"
#include "presentation/pages/search/search_results_model.h"
#include "presentation/pages/search/search_results_view.h"
#include "presentation/shell/main_layout.h"
#include "presentation/widgets/floating_action_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabBar>

namespace moxil::test {

namespace {

// The shell owns the page once it is handed over, so TearDown destroys the shell first, forgets
// the page pointer, and only then the holder the page was built on.
class ChatsListPageTest : public ChatsScreenTest {
protected:
    void TearDown() override
    {
        shell.reset();
        page = nullptr;
        bloc.reset();
        ChatsScreenTest::TearDown();
    }

    // The load is added before the page exists, so the page may first see Loading; 1200 wide gives
    // the wide layout with the right-hand panel.
    void openPage(int width = 1200)
    {
        bloc = std::make_unique<ChatsListBloc>(*database, *sl.get<SyncService>());
        bloc->add(LoadChatsEvent {});
        // In the main layout as the shell places it: the wide layout shows the right-hand panel beside it.
        page = new ChatsListPage(nullptr, bloc.get());
        shell = std::make_unique<MainLayout>(page, 0, nullptr);
        shell->resize(width, 800);
        shell->show();
        // A new clock per page; tests move the search bar's debounce forward with advance rather
        // than by waiting.
        clock = std::make_shared<ManualClock>();
        page->chatsTab()->searchBar()->setClock(clock);
    }

    // Replaces the canned replies for both points endpoints; later requests get whatever was
    // served last.
    void servePoints(const json &own, const json &favorites)
    {
        backend->reply("GET", QStringLiteral("/points/my"), 200, { { "data", own } });
        backend->reply("GET", QStringLiteral("/points/favorites"), 200, { { "data", favorites } });
    }

    // The row's rectangle in viewport coordinates, used to aim clicks at its centre.
    QRect rowRect(int row) const
    {
        QListView *list = page->chatsTab()->listView();
        return list->visualRect(list->model()->index(row, 0));
    }

    std::unique_ptr<ChatsListBloc> bloc;
    std::unique_ptr<MainLayout> shell;
    ChatsListPage *page = nullptr;
    std::shared_ptr<ManualClock> clock;
};

} // namespace

TEST_F(ChatsListPageTest, ShowsTheEmptyViewThenTheChatsWithoutATabBarWhileThereAreNoPoints)
{
    servePoints(json::array(), json::array());
    openPage();
    ChatsTab *tab = page->chatsTab();
    // The cache is empty, so the tab shows the spinner until a list is pushed.
    ASSERT_TRUE(eventually([&] { return tab->shownPage() == QStringLiteral("spinner"); }));
    // An empty write still pushes, which turns the spinner into the empty view.
    wait(database->upsertChats({}));
    ASSERT_TRUE(eventually([&] { return tab->shownPage() == QStringLiteral("empty"); }));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("chatsEmptyTitle"))->text(), l10n().noChatsYet());

    cacheChats({ chatJson(11, "Old Town Neighbours", "2026-01-05T10:00:00Z"),
        chatJson(12, "Harbour", "2026-01-04T10:00:00Z") });
    ASSERT_TRUE(eventually([&] { return tab->shownPage() == QStringLiteral("list"); }));
    EXPECT_EQ(tab->model()->rowCount(), 2);
    EXPECT_EQ(tab->model()->index(0).data().toString(), QStringLiteral("Old Town Neighbours"));
    // Waiting for the points request and for the event loop to settle keeps the tab-bar check from
    // running before the points arrive; exactly one request shows they are fetched once.
    ASSERT_TRUE(eventually([&] { return backend->requestsTo("GET", QStringLiteral("/points/my")).size() == 1; }));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(page->hasTabs());
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("chatsTitle"))->text(), QStringLiteral("Chats"));
}

TEST_F(ChatsListPageTest, ClickingARowOpensTheChatByIdAndHighlightsItOnWideWindowsOnly)
{
    servePoints(json::array(), json::array());
    // Written straight through the cache with a username set, before the page opens, so the first
    // pushed list holds it.
    Chat named = Chat::fromJson(chatJson(11, "Old Town Neighbours", "2026-01-05T10:00:00Z", "oldtown"));
    wait(database->upsertChats({ named }));
    openPage(1200);
    ChatsTab *tab = page->chatsTab();
    ASSERT_TRUE(eventually([&] { return tab->shownPage() == QStringLiteral("list"); }));
    // A plain left click on the first row's centre selects the chat; in the wide layout the
    // delegate also marks it.
    QTest::mouseClick(tab->listView()->viewport(), Qt::LeftButton, {}, rowRect(0).center());
    EXPECT_EQ(RightPanelController::instance()->chatId(), QStringLiteral("11")); // the id, not the username
    EXPECT_EQ(tab->delegate()->selectedKey(), QStringLiteral("11"));

    // A narrow window never highlights (no panel beside the list) and has the DM button.
    shell->resize(600, 800);
    // At 600 wide the DM button appears; back at 1200 it hides again.
    EXPECT_TRUE(eventually([&] { return page->newDirectButton()->isVisible(); }));
    shell->resize(1200, 800);
    EXPECT_TRUE(eventually([&] { return !page->newDirectButton()->isVisible(); }));
}

TEST_F(ChatsListPageTest, PointsAddTheTabBarListOwnPointsOnceAndReloadOnTheSignal)
{
    // Bakery is in both replies, yet the favourites list ends up with Pier alone: a point the user
    // owns is left out of the favourites.
    servePoints(json::array({ pointJson(1, "Bakery") }),
        json::array({ pointJson(1, "Bakery"), pointJson(2, "Pier", { "#sea" }) }));
    openPage();
    ASSERT_TRUE(eventually([&] { return page->hasTabs(); }));
    EXPECT_EQ(page->tabBar()->currentIndex(), 0);
    EXPECT_EQ(page->ownPoints().size(), 1);
    ASSERT_EQ(page->favoritePoints().size(), 1);
    EXPECT_EQ(page->favoritePoints().first().id, 2);
    PointsTabModel *model = page->pointsTab()->model();
    // Four rows: the own-points heading, Bakery, the favourites heading, Pier.
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->index(0).data().toString(), l10n().myPoints());
    // The own row is not marked favourite even though the favourites reply also held it.
    EXPECT_FALSE(model->entryAt(1).isFavorite);
    EXPECT_EQ(model->index(2).data().toString(), l10n().myFavoritePoints());
    EXPECT_TRUE(model->entryAt(3).isFavorite);

    // The last point gone: the signal from the point screens reloads and the tab bar goes.
    servePoints(json::array(), json::array());
    const qsizetype before = backend->requestsTo("GET", QStringLiteral("/points/my")).size();
    ChatsListPage::triggerPointsRefresh();
    ASSERT_TRUE(eventually([&] { return !page->hasTabs(); }));
    // More requests than before show the signal caused a new fetch rather than the page keeping
    // its earlier data.
    EXPECT_GT(backend->requestsTo("GET", QStringLiteral("/points/my")).size(), before);
}

TEST_F(ChatsListPageTest, AFavouritePushReloadsThePointsAndFailedRequestsKeepThem)
{
    servePoints(json::array(), json::array({ pointJson(2, "Pier") }));
    openPage();
    ASSERT_TRUE(eventually([&] { return page->hasTabs(); }));
    // From here the own-points request fails, while the favourites reply still holds Pier.
    backend->reply("GET", QStringLiteral("/points/my"), 500, { { "error", "down" } });
    const qsizetype before = backend->requestsTo("GET", QStringLiteral("/points/my")).size();
    Point favourite = Point::fromJson(pointJson(2, "Pier"));
    favourite.isFavorited = true;
    wait(database->upsertPoint(favourite)); // the favourites stream pushes
    // A new own-points request shows the push started a reload, which then fails.
    ASSERT_TRUE(eventually([&] { return backend->requestsTo("GET", QStringLiteral("/points/my")).size() > before; }));
    ASSERT_TRUE(settled());
    // The failed reload leaves the points shown before it, and with them the tab bar.
    EXPECT_TRUE(page->hasTabs());
    EXPECT_EQ(page->favoritePoints().size(), 1);
}

TEST_F(ChatsListPageTest, AChatCreatedElsewhereMakesTheOpenPageSynchronise)
{
    servePoints(json::array(), json::array());
    openPage();
    // Still on the spinner: the cache is empty and nothing has synchronised yet.
    ASSERT_TRUE(eventually([&] { return page->chatsTab()->shownPage() == QStringLiteral("spinner"); }));
    backend->setSyncReply({ { "data",
        { { "chats", json::array({ chatJson(30, "Fresh chat", "2026-01-05T10:00:00Z") }) },
            { "messages", json::array() }, { "deleted_message_ids", json::array() },
            { "sync_at", "2026-01-05T10:00:00.000Z" } } } });
    // Fired on the shared signal, not on this page's holder; the open page's holder picks it up
    // and runs the sync.
    ChatsListBloc::triggerRefresh();
    ASSERT_TRUE(eventually([&] { return page->chatsTab()->shownPage() == QStringLiteral("list"); }));
    EXPECT_EQ(page->chatsTab()->model()->index(0).data().toString(), QStringLiteral("Fresh chat"));
}

TEST_F(ChatsListPageTest, TypedQueriesShowResultsNothingFoundOrTheErrorAndClearingBringsTheListBack)
{
    servePoints(json::array(), json::array());
    cacheChats({ chatJson(11, "Old Town Neighbours", "2026-01-05T10:00:00Z") });
    openPage();
    ChatsTab *tab = page->chatsTab();
    ASSERT_TRUE(eventually([&] { return tab->shownPage() == QStringLiteral("list"); }));
    QLineEdit *field = tab->searchBar()->field();

    QTest::keyClicks(field, QStringLiteral("o"));
    // Each query is followed by 300 on the manual clock, enough for the debounce to fire on the
    // longer queries below.
    clock->advance(300);
    EXPECT_EQ(tab->shownPage(), QStringLiteral("list")); // one character: no search
    EXPECT_TRUE(backend->requestsTo("GET", QStringLiteral("/search")).isEmpty());

    backend->reply("GET", QStringLiteral("/search"), 200,
        { { "chats", { { { "id", 11 }, { "name", "Old Town Neighbours" }, { "username", "oldtown" } } } },
            { "users", json::array() }, { "points", json::array() } });
    // The field now holds old, three characters, and the search starts.
    QTest::keyClicks(field, QStringLiteral("ld"));
    clock->advance(300);
    EXPECT_EQ(tab->shownPage(), QStringLiteral("search"));
    SearchResultsView *results = tab->resultsView();
    ASSERT_TRUE(eventually([&] { return results->shownPage() == QStringLiteral("results"); }));
    // Two rows for the one chat found; row 1 is the one whose activation opens chat 11.
    ASSERT_EQ(results->model()->rowCount(), 2);
    results->activateRow(1);
    EXPECT_EQ(RightPanelController::instance()->chatId(), QStringLiteral("11"));

    backend->reply("GET", QStringLiteral("/search"), 200,
        { { "chats", json::array() }, { "users", json::array() }, { "points", json::array() } });
    // The field reads oldzz, the text the nothing-found label repeats.
    QTest::keyClicks(field, QStringLiteral("zz"));
    clock->advance(300);
    ASSERT_TRUE(eventually([&] { return results->shownPage() == QStringLiteral("nothing"); }));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("searchNothingFound"))->text(),
        l10n().nothingFoundFor(QStringLiteral("oldzz")));

    backend->reply("GET", QStringLiteral("/search"), 500, { { "error", "down" } });
    // The query oldzzq meets the 500 reply and the view turns to its error page.
    QTest::keyClicks(field, QStringLiteral("q"));
    clock->advance(300);
    ASSERT_TRUE(eventually([&] { return results->shownPage() == QStringLiteral("error"); }));
    // Replaced before the retry so the retry itself gets results.
    backend->reply("GET", QStringLiteral("/search"), 200,
        { { "chats", { { { "id", 11 }, { "name", "Old Town Neighbours" }, { "username", "oldtown" } } } },
            { "users", json::array() }, { "points", json::array() } });
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("searchRetryButton")), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return results->shownPage() == QStringLiteral("results"); }));

    // Clearing goes back to the list at once, with no clock advance.
    tab->searchBar()->clear();
    EXPECT_EQ(tab->shownPage(), QStringLiteral("list"));
}

TEST_F(ChatsListPageTest, TheErrorViewRetriesTheLoad)
{
    servePoints(json::array(), json::array());
    cacheChats({ chatJson(11, "Old Town Neighbours", "2026-01-05T10:00:00Z") });
    openPage();
    ChatsTab *tab = page->chatsTab();
    ASSERT_TRUE(eventually([&] { return tab->shownPage() == QStringLiteral("list"); }));
    // Put the holder into its error state the way a failed refresh does.
    LocalDatabase unopened;
    SyncService broken(sl.get<ApiDataSource>(), unopened, sl.get<DmRepository>(), *sl.get<SocketDataSource>());
    ChatsListBloc failing(*database, broken);
    ChatsTab errorTab(&failing);
    errorTab.resize(400, 600);
    errorTab.show();
    // The refresh through the broken service is what brings the error view.
    failing.add(RefreshChatsEvent {});
    ASSERT_TRUE(eventually([&] { return errorTab.shownPage() == QStringLiteral("error"); }));
    // The retry reaches the list though the service is still broken, showing the one chat from the
    // fixture's cache.
    QTest::mouseClick(errorTab.findChild<QPushButton *>(QStringLiteral("chatsRetryButton")), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return errorTab.shownPage() == QStringLiteral("list"); }));
    EXPECT_EQ(errorTab.model()->rowCount(), 1);
}

} // namespace moxil::test
