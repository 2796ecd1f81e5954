// The conversation's state holder against the fake backend and a real cache file: the send pipeline, paging,
// jumping and the live end following the cache.

#include "data/sync/dm_repository.h"
#include "domain/usecases/get_chat_messages_usecase.h"
#include "domain/usecases/send_message_usecase.h"
#include "presentation/bloc/chat/chat_bloc.h"
#include "ui/chat/chat_test_support.h"

#include <QSet>
#include <QTest>

namespace moxil {
namespace {

using nlohmann::json;
using test::FakeChat;

// Tests the chat state holder against the fake chat backend and the real cache supplied by
// ChatBackendTest. makeBloc builds the holder from services in `sl` plus the cache and records
// each emitted ChatState, whole, in `states`. Tests seed `chat`, set its hooks such as failSend,
// failPages or beforeSendReply, add events, and wait with test::eventually or test::settled. They
// then inspect the loaded state, the recorded sequence, the backend's requests or the cache's
// messages for chat "42". The list helpers read loaded(), so they need the current state to be
// ChatLoaded.
class ChatBlocTest : public test::ChatBackendTest {
protected:
    void TearDown() override
    {
        // A test may already have closed and dropped the holder, as the closing-while-sending
        // cases do.
        if (bloc)
            bloc->close();
        bloc.reset();
        ChatBackendTest::TearDown();
    }

    void makeBloc(const QString &chatId = QString::number(FakeChat::chatId), bool direct = false)
    {
        // The chat id defaults to FakeChat::chatId; the direct flag and a non-numeric id together
        // drive the direct-chat send failure.
        bloc = std::make_unique<ChatBloc>(chatId, sl.get<DmRepository>(), sl.get<GetChatMessagesUsecase>(), direct,
            *database, sl.get<SendMessageUsecase>());
        // The lambda reads through the `bloc` member, and the holder itself is the context object,
        // so the connection goes away with the holder.
        QObject::connect(bloc.get(), &BlocBase::stateChanged, bloc.get(), [this] { states << bloc->state(); });
    }

    // std::get throws std::bad_variant_access when the holder is not in ChatLoaded.
    const ChatLoaded &loaded() const { return std::get<ChatLoaded>(bloc->state()); }

    // From an empty cache the initial load goes loading -> loaded once the fetch is stored.
    void loadAndSettle()
    {
        bloc->add(LoadChatMessagesEvent {});
        // The wait is for the holder to reach ChatLoaded.
        ASSERT_TRUE(test::eventually([&] { return bloc->is<ChatLoaded>(); }));
    }

    // Counts the recorded ChatLoaded states; each holds_alternative adds 0 or 1.
    int loadedCount() const
    {
        int n = 0;
        for (const ChatState &s : states)
            n += std::holds_alternative<ChatLoaded>(s);
        return n;
    }

    // The message has no id. The send test checks that the holder shows it under a local id until
    // the server copy replaces it.
    Message composed(const QString &text) const
    {
        Message m;
        m.chatId = QString::number(FakeChat::chatId);
        m.senderId = userId;
        m.content = text;
        m.sentAt = DateTime::now();
        return m;
    }

    QStringList ids() const
    {
        QStringList result;
        for (const Message &m : loaded().messages)
            result << m.id;
        return result;
    }

    int countContent(const QString &content) const
    {
        int n = 0;
        for (const Message &m : loaded().messages)
            n += m.content == content;
        return n;
    }

    // Fails on a repeated id, or where a message is newer than the one before it. Equal sentAt
    // values are allowed.
    bool newestFirstWithoutDuplicates() const
    {
        const QList<Message> &messages = loaded().messages;
        QSet<QString> seen;
        for (qsizetype i = 0; i < messages.size(); ++i) {
            if (seen.contains(messages[i].id))
                return false;
            seen.insert(messages[i].id);
            if (i > 0 && messages[i - 1].sentAt < messages[i].sentAt)
                return false;
        }
        return true;
    }

    std::unique_ptr<ChatBloc> bloc;
    QList<ChatState> states;
};

TEST_F(ChatBlocTest, SendShowsALocalCopyAtOnceAndSwapsInTheServerCopy)
{
    chat->seed(3, 2);
    makeBloc();
    loadAndSettle();
    // Because of this count, states.at(before) is the first state emitted after the send.
    const int before = int(states.size());
    bloc->add(SendMessageEvent { composed(QStringLiteral("hello")) });

    // The first state after the send shows the local copy, sending, at the newest end.
    ASSERT_TRUE(test::eventually([&] { return states.size() > before; }));
    const ChatLoaded &echo = std::get<ChatLoaded>(states.at(before));
    ASSERT_FALSE(echo.messages.isEmpty());
    EXPECT_TRUE(ChatBloc::isLocalId(echo.messages.first().id));
    EXPECT_EQ(echo.messages.first().status, MessageStatus::sending);
    EXPECT_EQ(echo.messages.first().content, QStringLiteral("hello"));

    ASSERT_TRUE(test::eventually([&] {
        return bloc->is<ChatLoaded>() && !loaded().messages.isEmpty()
            && !ChatBloc::isLocalId(loaded().messages.first().id);
    }));
    const Message &sent = loaded().messages.first();
    EXPECT_EQ(sent.status, MessageStatus::sent);
    // The server copy takes the id the fake chat stored for the message it last received.
    EXPECT_EQ(sent.id, QString::fromStdString(chat->messages.last()["id"].get<std::string>()));
    EXPECT_EQ(countContent(QStringLiteral("hello")), 1);
    // The cache holds the server's copy in place of the local one.
    const QList<Message> cached = wait(database->getMessages(QStringLiteral("42")));
    int copies = 0;
    for (const Message &m : cached) {
        copies += m.content == QStringLiteral("hello");
        EXPECT_FALSE(ChatBloc::isLocalId(m.id));
    }
    EXPECT_EQ(copies, 1);
}

TEST_F(ChatBlocTest, ASocketCopyArrivingBeforeTheReplyLeavesOneCopy)
{
    chat->seed(2, 2);
    makeBloc();
    loadAndSettle();
    bool pushed = false;
    // The hook runs with the stored message before the REST reply is returned. The holder
    // therefore sees the socket copy first and must still end with one copy.
    chat->beforeSendReply = [&](const json &stored) {
        // The live frame of the own message reaches the holder while the REST reply is still on its way.
        bloc->add(NewMessageEvent { Message::fromJson(stored) });
        pushed = true;
    };
    bloc->add(SendMessageEvent { composed(QStringLiteral("twice?")) });
    ASSERT_TRUE(test::eventually(
        [&] { return pushed && bloc->is<ChatLoaded>() && !ChatBloc::isLocalId(loaded().messages.first().id); }));
    // Both the socket copy and the swapped-in reply are written to the cache. Settling lets their
    // pushes arrive before duplicates are counted.
    ASSERT_TRUE(test::settled()); // the cache's pushes of both writes arrive too
    EXPECT_EQ(countContent(QStringLiteral("twice?")), 1) << ids().join(u',').toStdString();
    EXPECT_TRUE(newestFirstWithoutDuplicates());
}

TEST_F(ChatBlocTest, AFailedSendStaysAsFailedWithOneErrorStateAndResendSwapsInTheServerCopy)
{
    chat->seed(2, 2);
    makeBloc();
    loadAndSettle();
    chat->failSend = true;
    const int before = int(states.size());
    bloc->add(SendMessageEvent { composed(QStringLiteral("oops")) });
    ASSERT_TRUE(test::eventually(
        [&] { return bloc->is<ChatLoaded>() && loaded().messages.first().status == MessageStatus::failed; }));
    ASSERT_TRUE(test::settled());
    // Only states after the send are scanned; exactly one of them may carry sendError.
    int withError = 0;
    for (qsizetype i = before; i < states.size(); ++i) {
        if (const auto *s = std::get_if<ChatLoaded>(&states[i]))
            withError += s->sendError.has_value();
    }
    EXPECT_EQ(withError, 1);
    const Message failed = loaded().messages.first();
    EXPECT_TRUE(ChatBloc::isLocalId(failed.id));
    // The failed copy is also stored in the cache under its local id, with failed status, so it
    // survives a reopen.
    const QList<Message> cached = wait(database->getMessages(QStringLiteral("42")));
    EXPECT_TRUE(std::any_of(cached.begin(), cached.end(),
        [&](const Message &m) { return m.id == failed.id && m.status == MessageStatus::failed; }));

    // A state after the failing one no longer carries the error.
    bloc->add(PinMessageEvent { failed.id, false });
    EXPECT_FALSE(loaded().sendError.has_value());

    chat->failSend = false;
    bloc->add(ResendMessageEvent { failed });
    // The resend replaces the local copy with the server copy, so "oops" still appears once.
    ASSERT_TRUE(test::eventually([&] { return !ChatBloc::isLocalId(loaded().messages.first().id); }));
    EXPECT_EQ(loaded().messages.first().status, MessageStatus::sent);
    EXPECT_EQ(countContent(QStringLiteral("oops")), 1);
}

TEST_F(ChatBlocTest, LongTextsGoOutInOrderedPartsAndTooLongOnesAreRefusedWhole)
{
    makeBloc();
    loadAndSettle();
    // 2500 units without spaces are split into 1000, 1000 and 500. Each part is sent and shown as
    // its own message.
    bloc->add(SendMessageEvent { composed(QString(2500, QLatin1Char('x'))) });
    ASSERT_TRUE(test::eventually([&] {
        return chat->sentContents.size() == 3 && loaded().messages.size() == 3
            && !ChatBloc::isLocalId(loaded().messages.first().id);
    }));
    EXPECT_EQ(chat->sentContents.at(0).size(), 1000);
    EXPECT_EQ(chat->sentContents.at(1).size(), 1000);
    EXPECT_EQ(chat->sentContents.at(2).size(), 500);

    // Words of 720 units: every part ends at a word, so this text needs five parts.
    const QString word = QString(720, QLatin1Char('w'));
    // Five words of 720 units joined by spaces make 3604 units, and the splitter cuts each word on
    // its own. The whole text is refused with tooLongError, and after settling no further part has
    // been posted.
    const QString tooLong = QStringList { word, word, word, word, word }.join(QLatin1Char(' '));
    bloc->add(SendMessageEvent { composed(tooLong) });
    ASSERT_TRUE(test::eventually([&] { return loaded().sendError.has_value(); }));
    EXPECT_EQ(*loaded().sendError, QString::fromLatin1(ChatBloc::tooLongError));
    ASSERT_TRUE(test::settled());
    EXPECT_EQ(chat->sentContents.size(), 3);
}

TEST_F(ChatBlocTest, OlderPagesAreMergedByIdNewestFirstEvenWhenTheServerMovedOn)
{
    chat->seed(130, 2, 200);
    makeBloc();
    loadAndSettle();
    // The first page holds 50 messages and nextOffset points past them.
    EXPECT_EQ(loaded().messages.size(), 50);
    EXPECT_TRUE(loaded().hasMore);
    EXPECT_EQ(loaded().nextOffset, 50);

    // Ten new messages on the server shift every offset: the next page overlaps the shown ones.
    for (int i = 0; i < 10; ++i)
        chat->add(2, QStringLiteral("late %1").arg(i), QDateTime::currentDateTimeUtc().addSecs(-60 + i));
    bloc->add(LoadMoreMessagesEvent {});
    ASSERT_TRUE(test::eventually([&] { return !loaded().isLoadingMore && loaded().messages.size() > 50; }));
    EXPECT_TRUE(newestFirstWithoutDuplicates());
    EXPECT_EQ(loaded().messages.size(), 90); // 50 shown + 40 new of the overlapping page

    bloc->add(LoadMoreMessagesEvent {});
    ASSERT_TRUE(test::eventually([&] { return !loaded().isLoadingMore && !loaded().hasMore; }));
    EXPECT_TRUE(newestFirstWithoutDuplicates());
    EXPECT_EQ(loaded().messages.size(), 130);

    // Nothing older is left: a further request is not even sent.
    const auto pages = backend->requestsTo("GET", QStringLiteral("/messages/chat/42")).size();
    // With hasMore false, the holder sends no page request at all.
    bloc->add(LoadMoreMessagesEvent {});
    ASSERT_TRUE(test::settled());
    EXPECT_EQ(backend->requestsTo("GET", QStringLiteral("/messages/chat/42")).size(), pages);
}

TEST_F(ChatBlocTest, AJumpShowsAWindowAroundTheTargetAndNewerPagesCloseTheGap)
{
    chat->seed(200, 2, 300);
    makeBloc();
    loadAndSettle();
    const QString target = chat->idAtOffset(55);
    // The jump switches to ChatLoading synchronously, then shows 50 messages at offsets 30 through
    // 79 around the target at 55, with hasNewer set.
    bloc->add(LoadMessagesAroundEvent { target, 30 });
    EXPECT_TRUE(bloc->is<ChatLoading>());
    ASSERT_TRUE(test::eventually([&] { return bloc->is<ChatLoaded>(); }));
    EXPECT_EQ(loaded().messages.size(), 50);
    EXPECT_EQ(loaded().messages.first().id, chat->idAtOffset(30));
    EXPECT_EQ(loaded().messages.last().id, chat->idAtOffset(79));
    EXPECT_TRUE(loaded().hasNewer);
    EXPECT_EQ(loaded().startOffset, 30);
    EXPECT_EQ(loaded().nextOffset, 80);
    EXPECT_EQ(loaded().targetMessageId, target);

    // Away from the live end the cache does not disturb the window.
    const QStringList window = ids();
    // A cache write for the newest message, outside the window, leaves the shown ids unchanged.
    Message cached = Message::fromJson(chat->messages.last());
    cached.content = QStringLiteral("changed in the cache");
    wait(database->insertMessage(cached));
    ASSERT_TRUE(test::settled());
    EXPECT_EQ(ids(), window);

    // The gap above the window is 30 messages, fetched with limit 30 from offset 0. This gives 80
    // messages starting at offset 0, and clearing hasNewer also drops the jump's target.
    bloc->add(LoadNewerMessagesEvent {});
    ASSERT_TRUE(test::eventually([&] { return !loaded().isLoadingNewer && !loaded().hasNewer; }));
    const test::RecordedRequest &newer = backend->requestsTo("GET", QStringLiteral("/messages/chat/42")).last();
    EXPECT_EQ(newer.query.queryItemValue(QStringLiteral("limit")), QStringLiteral("30"));
    EXPECT_EQ(newer.query.queryItemValue(QStringLiteral("offset")), QStringLiteral("0"));
    EXPECT_EQ(loaded().startOffset, 0);
    EXPECT_EQ(loaded().messages.size(), 80);
    EXPECT_FALSE(loaded().targetMessageId.has_value());
    EXPECT_TRUE(newestFirstWithoutDuplicates());
}

TEST_F(ChatBlocTest, AFailedJumpIsAnErrorAndPageFailuresOnlyEndTheirBusyFlag)
{
    chat->seed(60, 2);
    makeBloc();
    loadAndSettle();
    // A failed page request leaves the 50 shown messages and only ends isLoadingMore. A failed
    // jump, in contrast, replaces the whole state with ChatError.
    chat->failPages = true;
    bloc->add(LoadMoreMessagesEvent {});
    ASSERT_TRUE(test::eventually([&] { return states.size() >= 2 && !loaded().isLoadingMore; }));
    EXPECT_EQ(loaded().messages.size(), 50);
    bloc->add(LoadMessagesAroundEvent { QStringLiteral("1010"), 5 });
    ASSERT_TRUE(test::eventually([&] { return bloc->is<ChatError>(); }));
    EXPECT_FALSE(std::get<ChatError>(bloc->state()).message.isEmpty());
}

TEST_F(ChatBlocTest, PinsKeepAtMostThreeAndDeletesLeaveListAndCache)
{
    chat->seed(6, 2);
    makeBloc();
    loadAndSettle();
    const QStringList shown = ids(); // newest first
    // The four oldest shown messages, indices 5 down to 2, are pinned oldest first. The fourth pin
    // removes the pin from index 5, leaving 3.
    for (int i = 5; i >= 2; --i)
        bloc->add(PinMessageEvent { shown.at(i), true }); // the oldest is pinned first
    int pinned = 0;
    for (const Message &m : loaded().messages)
        pinned += m.isPinned;
    EXPECT_EQ(pinned, 3);
    EXPECT_FALSE(loaded().find(shown.at(5))->isPinned); // the oldest pinned lost its pin
    EXPECT_TRUE(loaded().find(shown.at(2))->isPinned);

    // The deletion leaves the shown list before add returns; removal from the cache is only
    // awaited.
    bloc->add(DeleteMessageEvent { shown.at(0) });
    EXPECT_EQ(loaded().find(shown.at(0)), nullptr);
    ASSERT_TRUE(test::eventually([&] {
        const QList<Message> cached = wait(database->getMessages(QStringLiteral("42")));
        return std::none_of(cached.begin(), cached.end(), [&](const Message &m) { return m.id == shown.at(0); });
    }));
}

// Deleting one message pushes the cached window again; the reactions shown a moment before (the user's own
// among them) must be in it, and in the cache a reopened conversation reads first.
TEST_F(ChatBlocTest, ReactionsSurviveADeletionOfAnotherMessage)
{
    chat->seed(4, 2);
    makeBloc();
    loadAndSettle();
    ASSERT_TRUE(test::settled());
    const QStringList shown = ids();
    const QString own = QString::number(userId);
    // Two reactions on the second-newest message, one from the signed-in user and one from user
    // "2", are set just before the newest message is deleted.
    const QList<MessageReaction> reactions
        = { { shown.at(1), own, QStringLiteral("👍"), DateTime::now() }, { shown.at(1), QStringLiteral("2"),
                                                                              QStringLiteral("🔥"), DateTime::now() } };
    bloc->add(UpdateMessageReactionsEvent { shown.at(1), reactions });
    bloc->add(DeleteMessageEvent { shown.at(0) });
    // The state count after the deletion's own state is taken so the wait below can tell when the
    // cache's push of the deletion has been applied.
    const qsizetype afterDelete = states.size();
    ASSERT_TRUE(test::eventually([&] {
        const QList<Message> cached = wait(database->getMessages(QStringLiteral("42")));
        return std::none_of(cached.begin(), cached.end(), [&](const Message &m) { return m.id == shown.at(0); });
    }));
    // The deletion's push has been applied once a state followed the deletion's own.
    ASSERT_TRUE(test::eventually([&] { return states.size() > afterDelete; }));
    ASSERT_TRUE(test::settled());

    // A missing message yields an empty list, so a lost message and lost reactions both fail the
    // comparison.
    const auto emojis = [&](const Message *message) {
        QStringList result;
        for (const MessageReaction &r : message ? message->reactions : QList<MessageReaction>())
            result << r.userId + QLatin1Char(':') + r.emoji;
        return result;
    };
    const QStringList expected = { own + QStringLiteral(":👍"), QStringLiteral("2:🔥") };
    ASSERT_EQ(loaded().find(shown.at(0)), nullptr);
    EXPECT_EQ(emojis(loaded().find(shown.at(1))), expected);

    const QList<Message> cached = wait(database->getMessages(QStringLiteral("42")));
    const auto stored = std::find_if(cached.begin(), cached.end(), [&](const Message &m) { return m.id == shown.at(1); });
    ASSERT_NE(stored, cached.end());
    EXPECT_EQ(emojis(&*stored), expected);
}

TEST_F(ChatBlocTest, ANewMessageAboveAJumpWindowOnlyMovesTheWindow)
{
    chat->seed(120, 2, 300);
    makeBloc();
    loadAndSettle();
    // The jump leaves the holder away from the live end, so a new message above the window must
    // not enter the list.
    bloc->add(LoadMessagesAroundEvent { chat->idAtOffset(60), 40 });
    ASSERT_TRUE(test::eventually([&] { return bloc->is<ChatLoaded>(); }));
    const QStringList window = ids();
    Message live = Message::fromJson(chat->add(2, QStringLiteral("live"), QDateTime::currentDateTimeUtc()));
    bloc->add(NewMessageEvent { live });
    EXPECT_EQ(ids(), window);
    // The ids stay the same while both offsets count the new message above the window.
    EXPECT_EQ(loaded().startOffset, 41);
    EXPECT_EQ(loaded().nextOffset, 91);
    // The same message again changes nothing at the live end either.
    bloc->add(LoadChatMessagesEvent {});
    ASSERT_TRUE(test::eventually(
        [&] { return bloc->is<ChatLoaded>() && loaded().startOffset == 0 && loaded().find(live.id); }));
    const int before = int(loaded().messages.size());
    bloc->add(NewMessageEvent { live });
    EXPECT_EQ(loaded().messages.size(), before);
}

TEST_F(ChatBlocTest, ADirectChatWithoutANumericIdFailsEverySend)
{
    // A direct chat whose id is not numeric loads, but every send fails with dmNumericIdError and
    // leaves the message failed.
    makeBloc(QStringLiteral("dm-7"), true);
    bloc->add(LoadChatMessagesEvent {});
    ASSERT_TRUE(test::eventually([&] { return bloc->is<ChatLoaded>(); }));
    bloc->add(SendMessageEvent { composed(QStringLiteral("hi")) });
    ASSERT_TRUE(test::eventually([&] { return loaded().sendError.has_value(); }));
    EXPECT_EQ(*loaded().sendError, QString::fromLatin1(ChatBloc::dmNumericIdError));
    EXPECT_EQ(loaded().messages.first().status, MessageStatus::failed);
}

// The composer and the draft are cleared when a text is sent, so its parts must not depend on the
// conversation staying open: each reaches the backend or is kept as failed, to be resent later.
TEST_F(ChatBlocTest, EveryPartOfALongTextIsSentOrKeptAfterTheConversationCloses)
{
    // Each case uses its own letter, so cache counts cannot mix the two cases' parts. failSend is
    // reset at the start because the second case leaves it set.
    const struct {
        const char *name;
        QChar letter;
        bool failAfterClose;
        int sent, failed;
    } cases[] = {
        { "the backend answers", QLatin1Char('a'), false, 3, 0 },
        { "the backend refuses", QLatin1Char('b'), true, 1, 2 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        chat->failSend = false;
        makeBloc();
        loadAndSettle();
        const qsizetype before = backend->requestsTo("POST", QStringLiteral("/messages")).size();
        // The conversation closes, and its holder goes, while the first part is on its way.
        chat->beforeSendReply = [&](const json &) {
            chat->beforeSendReply = nullptr;
            bloc->close();
            bloc.reset();
            chat->failSend = c.failAfterClose;
        };
        bloc->add(SendMessageEvent { composed(QString(2500, c.letter)) });
        // All three parts reach POST /messages even though the holder is gone by the time the
        // second one is sent.
        ASSERT_TRUE(test::eventually(
            [&] { return backend->requestsTo("POST", QStringLiteral("/messages")).size() == before + 3; }));
        int sent = 0;
        int failed = 0;
        // The cache is polled until all three parts have a final form: sent under a server id, or
        // failed under a local id.
        ASSERT_TRUE(test::eventually([&] {
            sent = failed = 0;
            for (const Message &m : wait(database->getMessages(QStringLiteral("42")))) {
                if (!m.content.startsWith(c.letter))
                    continue;
                sent += m.status == MessageStatus::sent && !ChatBloc::isLocalId(m.id);
                failed += m.status == MessageStatus::failed && ChatBloc::isLocalId(m.id);
            }
            return sent + failed == 3;
        }));
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(failed, c.failed);
    }
}

} // namespace
} // namespace moxil
