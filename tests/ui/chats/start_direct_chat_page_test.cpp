// The start of a direct chat offscreen against the fake backend: the debounced user search with its hints,
// late answers dropped, one start at a time, and the chat opened by its id (refused without one).

#include "chats_fixture.h"

#include "core/di/provider.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/route.h"
#include "presentation/pages/direct/start_direct_chat_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>

namespace moxil::test {

namespace {

// The page lives under a host that provides an AppRouter, so the tests see navigation through
// router->location() and timing through a manual clock.
class StartDirectChatPageTest : public ChatsScreenTest {
protected:
    void SetUp() override
    {
        ChatsScreenTest::SetUp();
        // The chat route's page is only a label showing the chat id; the tests look at the
        // router's location, not at this page.
        Route chat;
        chat.path = QStringLiteral("/chats/:chatId");
        chat.name = QStringLiteral("chat");
        chat.page = [](const RouteMatch &match, QWidget *parent) -> QWidget * {
            return new QLabel(match.pathParameter(QStringLiteral("chatId")), parent);
        };
        Route start;
        start.path = QStringLiteral("/chats/new-direct");
        start.name = QStringLiteral("chat-new-direct");
        start.page = [](const RouteMatch &, QWidget *parent) -> QWidget * { return new QLabel(parent); };
        router = std::make_unique<AppRouter>(QList<Route> { start, chat });
        // Starting at the new-direct route lets a refused start be checked by the location staying
        // there.
        router->go(QStringLiteral("/chats/new-direct"));
        host = std::make_unique<QWidget>();
        // The router is provided on the host, so the page, as its child, finds it by lookup.
        provide<AppRouter>(host.get(), router.get());
        page = new StartDirectChatPage(host.get());
        // With a ManualClock, the search debounce fires only when the test advances the clock.
        clock = std::make_shared<ManualClock>();
        page->setClock(clock);
        host->resize(600, 800);
        page->resize(600, 800);
        host->show();
    }

    void TearDown() override
    {
        // The host, which owns the page, is destroyed before the router, so the page never
        // outlives the router it found.
        host.reset();
        router.reset();
        ChatsScreenTest::TearDown();
    }

    // Setting the text and then advancing by exactly the debounce time makes each call fire one
    // debounced check.
    void type(const QString &text)
    {
        page->field()->setText(text);
        clock->advance(StartDirectChatPage::kDebounceMs);
    }

    QString status() const { return page->findChild<QLabel *>(QStringLiteral("findUserStatus"))->text(); }
    // This counts every GET to the user search recorded so far by the fake backend.
    qsizetype searches() const { return backend->requestsTo("GET", QStringLiteral("/users/search")).size(); }

    std::unique_ptr<AppRouter> router;
    std::unique_ptr<QWidget> host;
    StartDirectChatPage *page = nullptr;
    std::shared_ptr<ManualClock> clock;
};

// The second user has only an id, so the list must fall back to a default label for it.
const json people
    = json::array({ { { "id", 21 }, { "name", "Anna Petrova" }, { "username", "anna" }, { "avatar_emoji", "A" } },
        { { "id", 22 } } });

} // namespace

TEST_F(StartDirectChatPageTest, ShortTextsSendNothingAndShowTheirHint)
{
    const struct {
        QString text;
        QString hint;
    } cases[] = {
        { "a", l10n().typeAtLeastTwoChars() },
        { "a ", l10n().noUsersFound() }, // two characters in the field, one after trimming
        { "", l10n().typeAtLeastTwoChars() },
    };
    // Every case goes through the debounce; none of the three texts is long enough to reach the
    // backend.
    for (const auto &c : cases) {
        type(c.text);
        EXPECT_EQ(status(), c.hint) << c.text.toStdString();
    }
    EXPECT_EQ(searches(), 0);
}

TEST_F(StartDirectChatPageTest, TypingQuicklySendsOneSearchAndListsThePeople)
{
    backend->reply("GET", QStringLiteral("/users/search"), 200, { { "data", people } });
    // The three edits are 100 ms apart, and each one restarts the debounce.
    for (const QString &text : { QStringLiteral("An"), QStringLiteral("Ann"), QStringLiteral("Anna") }) {
        page->field()->setText(text);
        clock->advance(100);
    }
    // At this point only 100 ms have passed since the last edit, so nothing has been sent yet.
    EXPECT_EQ(searches(), 0);
    // 100 + 200 = 300 ms after the last edit the pause is long enough, and a single search goes
    // out.
    clock->advance(200);
    ASSERT_TRUE(eventually([&] { return page->users().size() == 2; }));
    EXPECT_EQ(searches(), 1);
    // Only the last text, "Anna", is sent; the earlier ones never left the page.
    EXPECT_EQ(
        backend->requestsTo("GET", QStringLiteral("/users/search")).first().query.queryItemValue(QStringLiteral("q")),
        QStringLiteral("Anna"));
    QListView *list = page->listView();
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("Anna Petrova"));
    // The user that has only an id is listed as "User".
    EXPECT_EQ(list->model()->index(1, 0).data().toString(), QStringLiteral("User"));
}

TEST_F(StartDirectChatPageTest, AFailedSearchShowsItsTextAndTheNextSearchClearsIt)
{
    // A 500 reply carrying a message stands for a search that fails.
    backend->reply("GET", QStringLiteral("/users/search"), 500, { { "error", "Search is down" } });
    type(QStringLiteral("anna"));
    ASSERT_TRUE(eventually([&] { return page->errorText().has_value(); }));
    EXPECT_TRUE(page->errorText()->contains(QStringLiteral("Search is down")));
    backend->reply("GET", QStringLiteral("/users/search"), 200, { { "data", people } });
    // The next successful search after the failure clears the error.
    type(QStringLiteral("anna p"));
    ASSERT_TRUE(eventually([&] { return page->users().size() == 2; }));
    EXPECT_FALSE(page->errorText().has_value());
}

TEST_F(StartDirectChatPageTest, ALateAnswerToAnOlderTextIsDropped)
{
    // The older text's answer arrives after the newer one was shown: only the newer answer stays.
    backend->route("GET", QStringLiteral("/users/search"), [](const RecordedRequest &request, const auto &) {
        // The reply echoes the query as the name, with id 1 for "old" and 2 otherwise, so the
        // shown list tells which query answered.
        const QString q = request.query.queryItemValue(QStringLiteral("q"));
        json list = json::array({ { { "id", q == QStringLiteral("old") ? 1 : 2 }, { "name", q.toStdString() } } });
        return Reply::json(200, { { "data", list } });
    });
    // The spy counts every search that ends, including the one whose answer is dropped.
    QSignalSpy finished(page, &StartDirectChatPage::searchFinished);
    backend->holdNext("GET", QStringLiteral("/users/search")); // the older text's answer waits
    auto older = page->_search(QStringLiteral("old"));
    // The test waits until the backend really holds the older request, so it is in flight before
    // the newer search starts.
    ASSERT_TRUE(eventually([&] { return backend->heldCount() == 1; }));
    // _search runs a search at once, skipping the debounce.
    auto newer = page->_search(QStringLiteral("newer"));
    wait(std::move(newer));
    ASSERT_EQ(page->users().size(), 1);
    ASSERT_EQ(page->users().first().name, QStringLiteral("newer"));

    // The older answer arrives last and is dropped.
    backend->releaseHeld();
    wait(std::move(older));
    ASSERT_EQ(page->users().size(), 1);
    EXPECT_EQ(page->users().first().name, QStringLiteral("newer"));
    // Both searches report finishing, even though the older one's answer was discarded.
    EXPECT_EQ(finished.count(), 2);
}

TEST_F(StartDirectChatPageTest, StartingOpensTheChatByItsIdOnlyOnceAtATime)
{
    backend->reply("GET", QStringLiteral("/users/search"), 200, { { "data", people } });
    // The created chat has id 30 and a username; the page must open it by the id.
    backend->reply("POST", QStringLiteral("/chats/direct"), 200,
        { { "data", chatJson(30, "Anna Petrova", "2026-01-01T00:00:00Z", "dm-anna") } });
    type(QStringLiteral("anna"));
    ASSERT_TRUE(eventually([&] { return page->users().size() == 2; }));
    QSignalSpy opened(page, &StartDirectChatPage::chatOpened);
    // Neither start is awaited before the second begins, so the second one runs while the first is
    // still going.
    auto first = page->_start(page->users().first());
    auto second = page->_start(page->users().first()); // refused while the first runs
    wait(std::move(first));
    wait(std::move(second));
    // Only one POST goes out for the two starts.
    EXPECT_EQ(backend->requestsTo("POST", QStringLiteral("/chats/direct")).size(), 1);
    ASSERT_EQ(opened.count(), 1);
    // chatOpened carries the id as a std::int64_t.
    EXPECT_EQ(opened.first().at(0).value<std::int64_t>(), 30);
    EXPECT_EQ(router->location(), QStringLiteral("/chats/30")); // the id, not the username
}

TEST_F(StartDirectChatPageTest, AnAnswerWithoutIdOrAUserWithoutIdIsRefusedWithAnError)
{
    // The reply has data but no id, so the page cannot open a chat from it.
    backend->reply("POST", QStringLiteral("/chats/direct"), 200, { { "data", { { "name", "No id" } } } });
    QSignalSpy opened(page, &StartDirectChatPage::chatOpened);
    // This user has an id, so the POST is sent, and the answer without an id is what gets refused.
    wait(page->_start(FoundUser::fromJson({ { "id", 21 }, { "name", "Anna" } })));
    EXPECT_EQ(opened.count(), 0);
    EXPECT_TRUE(barText(page).startsWith(QStringLiteral("Failed to start chat: ")));
    // The starting flag is cleared after the failure, so a later start is not blocked.
    EXPECT_FALSE(page->isStarting());

    // The POST count is taken before the next start to show that it sends nothing.
    const qsizetype before = backend->requestsTo("POST", QStringLiteral("/chats/direct")).size();
    // A user without an id is refused before any request is made.
    wait(page->_start(FoundUser::fromJson({ { "name", "Nobody" } })));
    EXPECT_EQ(backend->requestsTo("POST", QStringLiteral("/chats/direct")).size(), before);
    EXPECT_EQ(barText(page), l10n().failedToStartChat(l10n().replyWithoutId()));
    // The router never left the start page.
    EXPECT_EQ(router->location(), QStringLiteral("/chats/new-direct"));
}

} // namespace moxil::test
