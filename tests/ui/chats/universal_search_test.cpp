// The chats tab's search: the debounce of the field (on a clock the test moves), the joint answer of the
// backend and the cache, failures shown as errors, and late answers of older queries dropped.

#include "chats_fixture.h"

#include "presentation/bloc/chats/universal_search_controller.h"
#include "presentation/pages/chats/universal_search_bar.h"

#include <QCoroSignal>
#include <QLineEdit>
#include <QSignalSpy>

namespace moxil::test {

namespace {

// Holds each search of a query until the test releases it.
class Gates : public QObject {
    Q_OBJECT
public:
    // Every waiting search hears each release and compares the query itself.
    void release(const QString &query) { emit released(query); }
signals:
    void released(const QString &query);
};

// The loop skips releases for other queries and returns at the first one that matches; as it
// awaits the next emission, a release sent before the wait begins is not seen.
QCoro::Task<void> waitFor(Gates *gates, QString query)
{
    for (;;) {
        const QString released = co_await qCoro(gates, &Gates::released);
        if (released == query)
            co_return;
    }
}

// The backend search of each query stays blocked until the test releases that query, and then
// answers one chat named "hit for " plus the query. The local message search always answers an
// empty list.
UniversalSearchController *gatedController(Gates *gates, QObject *parent)
{
    auto backend = [gates](QString query) -> QCoro::Task<SearchResultDto> {
        co_await waitFor(gates, query);
        SearchResultDto result;
        result.chats.append(ChatHit { 1, QStringLiteral("hit for ") + query, QStringLiteral("u") });
        co_return result;
    };
    auto local = [](QString) -> QCoro::Task<QList<MessageSearchHit>> { co_return QList<MessageSearchHit> {}; };
    // The controller is parented to the given object, which deletes it.
    return new UniversalSearchController(backend, local, parent);
}

// This gives the first chat's name in the current result, or an empty string when there is no
// result or it has no chats.
QString shownChat(const UniversalSearchController &search)
{
    const auto &result = search.state().result;
    return result && !result->chats.isEmpty() ? result->chats.first().name : QString();
}

// This fixture is for the tests that need the fake backend and the cache; the bar and gate tests
// run without it.
class UniversalSearchTest : public ChatsScreenTest { };

} // namespace

TEST(UniversalSearchBarTest, OneQueryPerPauseShortTextsIncludedAndClearAtOnce)
{
    // This test runs without the fixture, so it loads the localisation itself.
    AppLocalizations::load(QStringLiteral("en"));
    UniversalSearchBar bar;
    auto clock = std::make_shared<ManualClock>();
    bar.setClock(clock);
    QSignalSpy queries(&bar, &UniversalSearchBar::queryChanged);

    QTest::keyClicks(bar.field(), QStringLiteral("ol"));
    clock->advance(200);
    // "d" and two spaces come 200 ms after "ol", which restarts the debounce.
    QTest::keyClicks(bar.field(), QStringLiteral("d  "));
    // 299 ms after the last key, the debounce has not yet fired.
    clock->advance(299);
    EXPECT_EQ(queries.count(), 0);
    // At 300 ms one query fires, and its text "old  " is trimmed to "old".
    clock->advance(1);
    ASSERT_EQ(queries.count(), 1); // one search, for all three letters, trimmed
    EXPECT_EQ(queries.takeFirst().at(0).toString(), QStringLiteral("old"));
    EXPECT_TRUE(bar.hasText());

    QTest::keyClicks(bar.field(), QStringLiteral("x"));
    // Clearing sends the empty query at once and drops the pending timer for "x".
    bar.clear(); // at once, and the pending search never comes
    ASSERT_EQ(queries.count(), 1);
    EXPECT_EQ(queries.takeFirst().at(0).toString(), QString());
    clock->advance(1000);
    EXPECT_EQ(queries.count(), 0);
    EXPECT_FALSE(bar.hasText());
    // No timer is left on the clock, showing that the pending search was removed rather than
    // merely ignored.
    EXPECT_EQ(clock->pendingCount(), 0);
}

TEST(UniversalSearchControllerTest, ALateAnswerToAnOlderQueryNeverReplacesTheNewer)
{
    // owner is declared after gates, so it is destroyed first, and the controller goes before the
    // object its waiting searches listen to.
    Gates gates;
    QObject owner;
    UniversalSearchController *search = gatedController(&gates, &owner);

    // The newer answer first, then the older one.
    search->setQuery(QStringLiteral("ol"));
    search->setQuery(QStringLiteral("old"));
    // The newer query is still unanswered, so the search shows as running.
    EXPECT_TRUE(search->state().running);
    gates.release(QStringLiteral("old"));
    ASSERT_TRUE(eventually([&] { return !search->state().running; }));
    EXPECT_EQ(shownChat(*search), QStringLiteral("hit for old"));
    gates.release(QStringLiteral("ol"));
    // drainQueued delivers the late answer to "ol", which must leave the result for "old" in
    // place.
    ASSERT_TRUE(drainQueued());
    EXPECT_EQ(shownChat(*search), QStringLiteral("hit for old"));

    // The older answer first: the spinner stays for the newer query.
    search->setQuery(QStringLiteral("ne"));
    search->setQuery(QStringLiteral("new"));
    gates.release(QStringLiteral("ne"));
    ASSERT_TRUE(drainQueued());
    // The answer to the older "ne" does not end the running state, which belongs to "new".
    EXPECT_TRUE(search->state().running);
    gates.release(QStringLiteral("new"));
    ASSERT_TRUE(eventually([&] { return !search->state().running; }));
    EXPECT_EQ(shownChat(*search), QStringLiteral("hit for new"));

    // Going back below two characters drops a running search too.
    search->setQuery(QStringLiteral("ab"));
    // "a" is under two characters, so the search for "ab" is dropped and, once released, sets
    // neither the result nor running.
    search->setQuery(QStringLiteral("a"));
    gates.release(QStringLiteral("ab"));
    ASSERT_TRUE(drainQueued());
    EXPECT_FALSE(search->state().showsResults());
    EXPECT_FALSE(search->state().running);
    EXPECT_FALSE(search->state().result.has_value());
}

TEST_F(UniversalSearchTest, JoinsTheBackendHitsWithTheCachedMessages)
{
    // The cached chat gives the message hit its chat name.
    cacheChats({ chatJson(11, "Old Town Neighbours", "2026-01-05T10:00:00Z") });
    Message message;
    message.id = QStringLiteral("m1");
    message.chatId = QStringLiteral("11");
    message.senderId = 2;
    message.content = QStringLiteral("see you in the old square");
    message.sentAt = DateTime::fromMillis(1'700'000'000'000, true);
    // The message goes into the local database, which is the side of the search that finds
    // messages.
    wait(database->insertMessages({ message }));
    backend->reply("GET", QStringLiteral("/search"), 200,
        { { "chats", { { { "id", 11 }, { "name", "Old Town Neighbours" }, { "username", "oldtown" } } } },
            { "users", { { { "id", 4 }, { "username", "oldfriend" }, { "reputation_score", 3 } } } },
            { "points", json::array() } });

    QObject owner;
    // createDefault wires the controller to the real backend client and the cache, both from the
    // fixture.
    UniversalSearchController *search = UniversalSearchController::createDefault(&owner);
    search->setQuery(QStringLiteral("old"));
    ASSERT_TRUE(eventually([&] { return !search->state().running; }));
    // If an error is set, its text is printed with the failure.
    ASSERT_FALSE(search->state().error.has_value()) << search->state().error->toStdString();
    ASSERT_TRUE(search->state().result.has_value());
    EXPECT_EQ(search->state().result->chats.size(), 1);
    EXPECT_EQ(search->state().result->users.size(), 1);
    ASSERT_EQ(search->state().messageHits.size(), 1);
    EXPECT_EQ(search->state().messageHits.first().chatName, QStringLiteral("Old Town Neighbours"));
    const auto requests = backend->requestsTo("GET", QStringLiteral("/search"));
    // One query sends exactly one backend request.
    ASSERT_EQ(requests.size(), 1);
}

TEST_F(UniversalSearchTest, AFailedBackendSearchIsAnErrorWithRetryNotNothingFound)
{
    backend->reply("GET", QStringLiteral("/search"), 500, { { "error", "down" } });
    QObject owner;
    UniversalSearchController *search = UniversalSearchController::createDefault(&owner);
    search->setQuery(QStringLiteral("cafe"));
    ASSERT_TRUE(eventually([&] { return !search->state().running; }));
    EXPECT_TRUE(search->state().error.has_value());
    // A failure sets an error and shows no hits, which is distinct from an empty result.
    EXPECT_FALSE(search->state().hasHits());

    backend->reply("GET", QStringLiteral("/search"), 200,
        { { "chats", json::array() }, { "users", json::array() },
            { "points",
                { { { "id", 5 }, { "name", "Cafe" }, { "description", "" }, { "lat", 1.0 }, { "lon", 2.0 } } } } });
    // retry runs the same query again, this time against the successful reply set above.
    search->retry();
    ASSERT_TRUE(eventually([&] { return !search->state().running; }));
    EXPECT_FALSE(search->state().error.has_value());
    ASSERT_TRUE(search->state().result.has_value());
    EXPECT_EQ(search->state().result->points.size(), 1);
}

} // namespace moxil::test

#include "universal_search_test.moc"
