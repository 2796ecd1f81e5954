// The chats list's state holder over the real cache and sync service.

#include "chats_fixture.h"

#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/socket/socket_data_source.h"
#include "data/sync/dm_repository.h"
#include "data/sync/sync_service.h"
#include "presentation/bloc/chats/chats_list_bloc.h"
#include "presentation/bloc/chat_create/chat_creation_bloc.h"
#include "presentation/bloc/chats/chats_refresh_signals.h"
#include "presentation/bloc/wallet/wallet_bloc.h"

#include <QSignalSpy>

namespace moxil::test {

namespace {

class ChatsListBlocTest : public ChatsScreenTest {
protected:
    // Each call makes an independent holder over the fixture's cache and the registry's sync
    // service; tests that need a failing sync build their own instead.
    std::unique_ptr<ChatsListBloc> makeBloc()
    {
        return std::make_unique<ChatsListBloc>(*database, *sl.get<SyncService>());
    }

    // Gives an empty list in any state other than Loaded, so a comparison of names also waits out
    // Loading and Error.
    static QStringList names(const ChatsListBloc &bloc)
    {
        QStringList result;
        if (const auto *loaded = std::get_if<ChatsListLoaded>(&bloc.state())) {
            for (const Chat &chat : loaded->chats)
                result.append(chat.name);
        }
        return result;
    }
};

} // namespace

TEST_F(ChatsListBlocTest, AnEmptyCacheWaitsForThePushAndAPushedEmptyListIsTheEmptyList)
{
    auto bloc = makeBloc();
    EXPECT_TRUE(bloc->is<ChatsListInitial>());
    bloc->add(LoadChatsEvent {});
    ASSERT_TRUE(eventually([&] { return bloc->is<ChatsListLoading>(); }));
    // The holder already follows the cache while Loading, before any list has been pushed.
    EXPECT_TRUE(bloc->isFollowingCache());

    wait(database->upsertChats({})); // a write that changes nothing still pushes the list
    ASSERT_TRUE(eventually([&] { return bloc->is<ChatsListLoaded>(); }));
    EXPECT_TRUE(names(*bloc).isEmpty());
}

TEST_F(ChatsListBlocTest, ShowsTheCachedChatsInTheCacheOrderAndFollowsEveryPush)
{
    // Written oldest first but expected newest first: the order comes from the cache, not from the
    // order of writing.
    cacheChats({ chatJson(1, "Older", "2026-01-01T10:00:00Z"), chatJson(2, "Newer", "2026-01-02T10:00:00Z") });
    auto bloc = makeBloc();
    bloc->add(LoadChatsEvent {});
    ASSERT_TRUE(eventually([&] { return bloc->is<ChatsListLoaded>(); }));
    EXPECT_EQ(names(*bloc), (QStringList { "Newer", "Older" }));

    cacheChats({ chatJson(3, "Newest", "2026-01-03T10:00:00Z") });
    // Only one row is written, yet three names are expected: each push carries the whole cached
    // list.
    ASSERT_TRUE(eventually([&] { return names(*bloc).size() == 3; }));
    EXPECT_EQ(names(*bloc).first(), QStringLiteral("Newest"));
}

TEST_F(ChatsListBlocTest, ASecondLoadReplacesTheSubscriptionInsteadOfAddingOne)
{
    cacheChats({ chatJson(1, "Only", "2026-01-01T10:00:00Z") });
    auto bloc = makeBloc();
    bloc->add(LoadChatsEvent {});
    ASSERT_TRUE(eventually([&] { return bloc->is<ChatsListLoaded>(); }));
    QSignalSpy settled(bloc.get(), &BlocBase::stateChanged); // before the load: its state may come at once
    bloc->add(LoadChatsEvent {});
    ASSERT_TRUE(settled.count() > 0 || settled.wait(5000)); // the second load's own state
    ASSERT_TRUE(test::settled());

    // Were the first subscription still live, this one write would bring two states instead of
    // one.
    QSignalSpy states(bloc.get(), &BlocBase::stateChanged);
    cacheChats({ chatJson(2, "Second", "2026-01-02T10:00:00Z") });
    ASSERT_TRUE(eventually([&] { return names(*bloc).size() == 2; }));
    ASSERT_TRUE(test::settled());
    EXPECT_EQ(states.count(), 1); // one push, one state
}

TEST_F(ChatsListBlocTest, RefreshRunsTheSynchronisationWhoseChatsArriveThroughTheCache)
{
    auto bloc = makeBloc();
    bloc->add(LoadChatsEvent {});
    ASSERT_TRUE(eventually([&] { return bloc->is<ChatsListLoading>(); }));
    // Set after Loading is reached; with an empty cache the holder stays there until the sync
    // writes this chat to the cache.
    backend->setSyncReply({ { "data",
        { { "chats", json::array({ chatJson(11, "Old Town Neighbours", "2026-01-05T10:00:00Z") }) },
            { "messages", json::array() }, { "deleted_message_ids", json::array() },
            { "sync_at", "2026-01-05T10:00:00.000Z" } } } });
    // Counted now so that only requests made after this point can make the later check pass.
    const qsizetype before = backend->requestsTo("GET", QStringLiteral("/sync")).size();
    bloc->add(RefreshChatsEvent {});
    // The chat shows once the sync has written it to the cache and the cache has pushed the list.
    ASSERT_TRUE(eventually([&] { return names(*bloc) == QStringList { "Old Town Neighbours" }; }));
    EXPECT_GT(backend->requestsTo("GET", QStringLiteral("/sync")).size(), before);
}

TEST_F(ChatsListBlocTest, AFailedRefreshShowsTheErrorUntilTheNextPush)
{
    cacheChats({ chatJson(1, "Kept", "2026-01-01T10:00:00Z") });
    // A synchronisation over a cache that cannot be read fails toward the holder.
    LocalDatabase unopened;
    // The broken service reads an unopened database, whose init is never called, while the holder
    // still reads the fixture's opened one, so loading works and the refresh fails.
    SyncService broken(sl.get<ApiDataSource>(), unopened, sl.get<DmRepository>(), *sl.get<SocketDataSource>());
    ChatsListBloc bloc(*database, broken);
    bloc.add(LoadChatsEvent {});
    ASSERT_TRUE(eventually([&] { return bloc.is<ChatsListLoaded>(); }));

    bloc.add(RefreshChatsEvent {});
    ASSERT_TRUE(eventually([&] { return bloc.is<ChatsListError>(); }));
    EXPECT_FALSE(std::get<ChatsListError>(bloc.state()).message.isEmpty());

    cacheChats({ chatJson(2, "Pushed", "2026-01-02T10:00:00Z") });
    // The cache may answer with a snapshot taken before the new row landed; the push that holds it follows.
    ASSERT_TRUE(eventually([&] { return bloc.is<ChatsListLoaded>() && names(bloc).size() == 2; }));
    // Pushed comes first because its updated_at is later than Kept's.
    EXPECT_EQ(names(bloc), (QStringList { "Pushed", "Kept" }));
}

TEST_F(ChatsListBlocTest, AClosedHolderFollowsNoPush)
{
    cacheChats({ chatJson(1, "Only", "2026-01-01T10:00:00Z") });
    auto bloc = makeBloc();
    bloc->add(LoadChatsEvent {});
    ASSERT_TRUE(eventually([&] { return bloc->is<ChatsListLoaded>(); }));
    bloc->close();
    EXPECT_FALSE(bloc->isFollowingCache());
    // Attached after close, so it counts only states the late write might cause.
    QSignalSpy states(bloc.get(), &BlocBase::stateChanged);
    cacheChats({ chatJson(2, "Late", "2026-01-02T10:00:00Z") });
    ASSERT_TRUE(settled());
    EXPECT_EQ(states.count(), 0);
    EXPECT_EQ(names(*bloc), QStringList { "Only" });
}

// A plain test, not the fixture: the refresh signal lives on a shared instance.
TEST(ChatsRefreshSignalsTest, ASignalFiredWithNobodyListeningIsNotKeptForALaterListener)
{
    ChatsListBloc::triggerRefresh();
    QCoreApplication::processEvents();
    QSignalSpy later(ChatsRefreshSignals::instance(), &ChatsRefreshSignals::chatsRefreshRequested);
    // Nothing queued by the first trigger may reach the spy made after it.
    ASSERT_TRUE(drainQueued());
    EXPECT_EQ(later.count(), 0);
    ChatsListBloc::triggerRefresh();
    EXPECT_EQ(later.count(), 0); // delivered from the event loop, not inside the call
    ASSERT_TRUE(later.wait(2000));
    EXPECT_EQ(later.count(), 1);
}

// A chat created on the map is in every chats list at once, with no synchronisation to bring it (none runs
// here), also in a list made afterwards (the narrow layout builds a new one on its way back to the tab); the
// wallet the badges show drops by the price the backend took.
TEST_F(ChatsListBlocTest, AChatCreatedOnTheMapIsListedAtOnceAndItsPriceLeavesTheWallet)
{
    cacheChats({ chatJson(1, "Older", "2026-01-01T10:00:00Z") });
    std::int64_t balance = 10;
    // The handler reads balance by reference, so the decrement in the POST handler shows in every
    // later wallet reply.
    backend->route("GET", QStringLiteral("/wallet"), [&](const RecordedRequest &, const QRegularExpressionMatch &) {
        return Reply::json(200,
            { { "data", { { "user_id", 1 }, { "balance", balance }, { "updated_at", "2026-03-04T05:06:07Z" } } } });
    });
    backend->route("POST", QStringLiteral("/chats"), [&](const RecordedRequest &, const QRegularExpressionMatch &) {
        // From 10 the wallet is later expected to show 9, so that check assumes price is 1.
        balance -= ChatCreationBloc::price;
        return Reply::json(201, { { "data", chatJson(77, "Harbour Watch", "2026-01-05T10:00:00Z") } });
    });
    auto wallet = sl.get<WalletBloc>();
    wallet->add(LoadWalletEvent {});
    const auto shownBalance = [&] {
        const auto *loaded = std::get_if<WalletLoaded>(&wallet->state());
        // -1 while the wallet is not loaded, which no balance here can equal.
        return loaded ? loaded->wallet.balance : -1;
    };
    ASSERT_TRUE(eventually([&] { return shownBalance() == 10; }));
    auto list = makeBloc();
    list->add(LoadChatsEvent {});
    // The list is loaded before the creation, so the new chat has to reach an existing holder, not
    // just a fresh load.
    ASSERT_TRUE(eventually([&] { return names(*list) == QStringList { "Older" }; }));

    auto creation = sl.get<ChatCreationBloc>();
    chatcreation::CreateChatEvent event;
    event.location = { 59.4375, 24.7455 };
    event.name = QStringLiteral("Harbour Watch");
    event.color = QStringLiteral("#3366FF");
    event.icon = QStringLiteral("chat");
    creation->add(std::move(event));
    ASSERT_TRUE(eventually([&] { return creation->is<ChatCreationSuccess>(); }));

    EXPECT_TRUE(eventually([&] { return names(*list).contains(QStringLiteral("Harbour Watch")); }));
    // A holder made after the creation must find the chat on its first load.
    auto later = makeBloc();
    later->add(LoadChatsEvent {});
    EXPECT_TRUE(eventually([&] { return names(*later).contains(QStringLiteral("Harbour Watch")); }));
    EXPECT_TRUE(eventually([&] { return shownBalance() == 9; }));
    EXPECT_TRUE(backend->requestsTo("GET", QStringLiteral("/sync")).isEmpty());
    // Taken from the registry rather than made here, so it is closed by hand before TearDown
    // clears the registry.
    wallet->close();
}

} // namespace moxil::test
