// The chat info holder against the fake backend and a real cache file: which look-up a key takes, the live
// follow of the loaded chat's numeric id, the failure forms, and what is dropped while nothing is loaded.

#include "presentation/bloc/chat_info/chat_info_bloc.h"
#include "ui/chat_info/chat_info_fixture.h"

namespace moxil::test {
namespace {

// One line per emitted state.
QString describe(const ChatInfoState &state)
{
    // Loaded states show id, name and role. Errors show "404" only when notFound is set, otherwise
    // "-", followed by the message.
    return std::visit(
        [](const auto &s) -> QString {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, ChatInfoInitial>)
                return QStringLiteral("initial");
            else if constexpr (std::is_same_v<S, ChatInfoLoading>)
                return QStringLiteral("loading");
            else if constexpr (std::is_same_v<S, ChatInfoLoaded>)
                return QStringLiteral("loaded %1 %2 %3").arg(s.chat.id).arg(s.chat.name, s.actions.role);
            else
                return QStringLiteral("error %1 %2").arg(s.notFound ? "404" : "-", s.message);
        },
        state);
}

// Records every emitted state as one text line, in order, so tests compare whole histories.
class ChatInfoBlocTest : public ChatInfoTest {
protected:
    void SetUp() override
    {
        ChatInfoTest::SetUp();
        bloc = ChatInfoBloc::fromServiceLocator();
        // With the bloc as context, Qt drops the connection when the bloc is destroyed, so the
        // lambda never runs on a dead pointer.
        QObject::connect(
            bloc.get(), &BlocBase::stateChanged, bloc.get(), [this] { states << describe(bloc->state()); });
    }

    void TearDown() override
    {
        // Closing and releasing the bloc comes before the base teardown clears the registry and
        // database it took from the locator.
        bloc->close();
        bloc.reset();
        ChatInfoTest::TearDown();
    }

    // Adds a load and waits for the state that ends it.
    void load(const QString &key)
    {
        // The count taken first keeps an earlier ending state from satisfying the wait. The wait
        // ends on either a loaded or an error state.
        const qsizetype before = states.size();
        bloc->add(LoadChatInfoEvent { key });
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return states.size() > before && !states.constLast().startsWith(QLatin1String("loading")); }));
    }

    // Waits for the write into the real cache file, which is what the bloc follows.
    void upsert(json chat) { awaitTask(database->upsertChat(Chat::fromJson(chat))); }

    std::unique_ptr<ChatInfoBloc> bloc;
    QStringList states;
};

// A key of digits only goes to /chats/<id>. A cache update with a new name adds exactly one state
// and keeps the actions from the reply.
TEST_F(ChatInfoBlocTest, DigitKeyLoadsByIdAndFollowsTheCache)
{
    backend->reply("GET", "/chats/11", 200, chatReply(infoChatJson(11), actionsJson("owner", true)));
    load(QStringLiteral("11"));
    EXPECT_EQ(states, (QStringList { "loading", "loaded 11 Old Town owner" }));
    EXPECT_EQ(backend->requestsTo("GET", "/chats/11").size(), 1);

    upsert(infoChatJson(11, "Renamed"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() == 3; }));
    EXPECT_EQ(states.constLast(), "loaded 11 Renamed owner"); // the actions stay
}

// The username key uses the routing path, but the follow uses the loaded numeric id 11. The update
// to chat 12 adds no state, and settled() checks that nothing arrives later.
TEST_F(ChatInfoBlocTest, UsernameKeyFollowsTheLoadedChatsNumericId)
{
    backend->reply("GET", "/routing/chat/oldtown", 200, chatReply(infoChatJson(11), actionsJson("member")));
    load(QStringLiteral("oldtown"));
    EXPECT_EQ(states.constLast(), "loaded 11 Old Town member");
    EXPECT_TRUE(backend->requestsTo("GET", "/chats/oldtown").isEmpty());

    upsert(infoChatJson(12, "Another chat"));
    upsert(infoChatJson(11, "Live"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() == 3; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(states.size(), 3);
    EXPECT_EQ(states.constLast(), "loaded 11 Live member");
}

// A leading plus sign keeps the key off /chats: it goes, percent-encoded as %2B11, to the routing
// path, and only once.
TEST_F(ChatInfoBlocTest, SignedNumberTakesTheByIdUseCaseThroughTheRoutingForm)
{
    backend->reply("GET", "/routing/chat/%2B11", 200, chatReply(infoChatJson(11), actionsJson("member")));
    load(QStringLiteral("+11"));
    EXPECT_EQ(states.constLast(), "loaded 11 Old Town member");
    EXPECT_EQ(backend->requestsTo("GET", "/routing/chat/%2B11").size(), 1);
}

TEST_F(ChatInfoBlocTest, ReplyWithoutActionsCarriesTheGuestDefault)
{
    backend->reply("GET", "/chats/11", 200, { { "data", { { "chat", infoChatJson(11) } } } });
    load(QStringLiteral("11"));
    const ChatInfoLoaded *loaded = bloc->loaded();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->actions, ChatActions::guest());
}

// Every failure ends in ChatInfoError. notFound is set only for the 404 row, and the message is
// never empty, never the generic placeholder and never carries the HTML body.
TEST_F(ChatInfoBlocTest, FailuresBecomeErrorStates)
{
    struct Case {
        const char *name;
        Reply reply;
        QString expectedPrefix; // the state line starts with this
    };
    const QList<Case> cases = {
        { "404 with an error text", Reply::json(404, { { "error", "Chat not found" } }), "error 404 Chat not found" },
        { "500 with an HTML body", Reply::raw(500, "<html>oops</html>", "text/html"), "error - " },
        { "a reply that is no chat", Reply::json(200, { { "data", { { "chat", "nonsense" } } } }), "error - " },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend->reply("GET", "/chats/11", c.reply);
        load(QStringLiteral("11"));
        EXPECT_TRUE(states.constLast().startsWith(c.expectedPrefix)) << states.constLast().toStdString();
        // The error state holds the bloc's last emitted value, so it is checked on the state
        // itself, not only on the text line.
        const auto *error = std::get_if<ChatInfoError>(&bloc->state());
        ASSERT_NE(error, nullptr);
        EXPECT_FALSE(error->message.isEmpty());
        EXPECT_NE(error->message, QStringLiteral("Unknown error"));
        EXPECT_FALSE(error->message.contains(QLatin1String("<html>")));
    }
}

// An actions update before any load emits nothing. After the load, every update emits, even one
// equal to the current actions, so states.mid(2) skips the first loading and loaded lines.
TEST_F(ChatInfoBlocTest, ActionsUpdateIsDroppedBeforeTheLoadAndAlwaysEmittedAfter)
{
    bloc->add(UpdateActionsEvent { ChatActions::fromJson(actionsJson("admin")) });
    EXPECT_TRUE(states.isEmpty());

    backend->reply("GET", "/chats/11", 200, chatReply(infoChatJson(11), actionsJson("member")));
    load(QStringLiteral("11"));
    EXPECT_EQ(states.constLast(), "loaded 11 Old Town member");

    const ChatActions same = bloc->loaded()->actions;
    bloc->add(UpdateActionsEvent { same });
    bloc->add(UpdateActionsEvent { ChatActions::fromJson(actionsJson("admin")) });
    EXPECT_EQ(states.mid(2), (QStringList { "loaded 11 Old Town member", "loaded 11 Old Town admin" }));
}

// A failed reload stops the cache follow until the next successful load. Closing stops it for
// good: the state count stays the same.
TEST_F(ChatInfoBlocTest, AfterAFailedReloadOrCloseCacheUpdatesReachNobody)
{
    backend->reply("GET", "/chats/11", 200, chatReply(infoChatJson(11), actionsJson("member")));
    load(QStringLiteral("11"));
    backend->reply("GET", "/chats/11", 500, { { "error", "Server down" } });
    load(QStringLiteral("11"));
    EXPECT_EQ(states.constLast(), "error - Server down");

    upsert(infoChatJson(11, "Ignored"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(states.constLast(), "error - Server down");

    backend->reply("GET", "/chats/11", 200, chatReply(infoChatJson(11), actionsJson("member")));
    load(QStringLiteral("11"));
    EXPECT_EQ(states.constLast(), "loaded 11 Old Town member");

    bloc->close();
    const qsizetype count = states.size();
    upsert(infoChatJson(11, "After close"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(states.size(), count);
}

} // namespace
} // namespace moxil::test
