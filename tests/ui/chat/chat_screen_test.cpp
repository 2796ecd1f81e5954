// The conversation page offscreen against the fake backend, the real cache and the real socket link: sending
// from the composer, what a send keeps when it cannot go out, the options sheet's entries acting on a
// message, the report dialog, drafts, and the socket frames that change the user's rights.

#include "data/datasources/socket/socket_data_source.h"
#include "presentation/bloc/chat/chat_bloc.h"
#include "presentation/pages/chat/chat_app_bar.h"
#include "presentation/pages/chat/chat_bottom_bar.h"
#include "presentation/pages/chat/chat_composer.h"
#include "presentation/pages/chat/chat_screen.h"
#include "presentation/pages/chat/direct_empty_state.h"
#include "presentation/pages/chat/message_list/message_list_view.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "ui/chat/chat_test_support.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace moxil {
namespace {

using nlohmann::json;
using test::FakeChat;

class ChatScreenTest : public test::ChatBackendTest {
protected:
    void TearDown() override
    {
        for (ModalOverlay *overlay : ModalOverlay::openOverlays(window.get()))
            overlay->dismiss();
        screen = nullptr;
        window.reset();
        EXPECT_TRUE(moxil::test::detachedTasksEnded());
        ChatBackendTest::TearDown();
    }

    // Builds the page in a window of its own and shows it.
    void show(ChatScreenArgs args)
    {
        window = std::make_unique<QWidget>();
        window->resize(700, 900);
        screen = new ChatScreen(std::move(args), window.get());
        screen->resize(700, 900);
        window->show();
    }

    // A direct conversation with user 77 ("peer"), whose chat does not exist yet.
    void showDirectWithoutChat()
    {
        json none = chat->chatJson();
        none["id"] = 0;
        backend->reply("POST", QStringLiteral("/chats/direct"), 200, { { "data", none } });
        ChatScreenArgs args;
        args.chatId = QStringLiteral("dm-77");
        args.mode = ChatMode::direct;
        args.peerUserId = 77;
        args.peerUsername = QStringLiteral("peer");
        show(std::move(args));
    }

    // Opens the chat and waits until its messages are shown.
    void open(std::optional<QString> messageId = std::nullopt)
    {
        ChatScreenArgs args;
        args.chatId = QString::number(FakeChat::chatId);
        args.messageId = messageId;
        show(std::move(args));
        ASSERT_TRUE(test::eventually([&] { return screen->chatBloc() != nullptr; }));
    }

    bool loaded() const { return screen->chatBloc() && screen->chatBloc()->is<ChatLoaded>(); }
    const ChatLoaded &state() const { return std::get<ChatLoaded>(screen->chatBloc()->state()); }

    void type(const QString &text)
    {
        QPlainTextEdit *field = screen->composer()->field();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    void clickSend()
    {
        QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("sendButton")), Qt::LeftButton);
    }

    QWidget *sheetEntry(const char *name) const { return window->findChild<QWidget *>(QString::fromLatin1(name)); }

    std::unique_ptr<QWidget> window;
    ChatScreen *screen = nullptr;
};

TEST_F(ChatScreenTest, TheComposerSendsWithTheChatsLifetimeAndClearsItsDraft)
{
    chat->seed(5, 2);
    chat->ttlDays = 7;
    open();
    ASSERT_TRUE(test::eventually([&] { return loaded() && state().messages.size() == 5; }));
    EXPECT_EQ(screen->bottomBar()->kind(), ChatBottomBarKind::composer);
    type(QStringLiteral("  hello there  "));
    ASSERT_TRUE(test::eventually([&] { return wait(database->getDraft(QStringLiteral("42"))).has_value(); }));
    EXPECT_EQ(*wait(database->getDraft(QStringLiteral("42"))), QStringLiteral("  hello there  "));

    clickSend();
    EXPECT_TRUE(screen->composer()->text().isEmpty());
    ASSERT_TRUE(test::eventually([&] { return !backend->requestsTo("POST", QStringLiteral("/messages")).isEmpty(); }));
    const json body = backend->requestsTo("POST", QStringLiteral("/messages")).last().body;
    EXPECT_EQ(body["content"], "hello there");
    // Times go out as epoch milliseconds or ISO text, depending on the writer; either reads as milliseconds.
    const auto millis = [](const json &value) -> double {
        if (value.is_number())
            return value.get<double>();
        const auto parsed = DateTime::parseIso(QString::fromStdString(value.get<std::string>()));
        return parsed ? double(parsed->toMillis()) : 0.0;
    };
    ASSERT_FALSE(body["expires_at"].is_null());
    EXPECT_NEAR((millis(body["expires_at"]) - millis(body["sent_at"])) / 86400e3, 7.0, 0.01);
    ASSERT_TRUE(test::eventually([&] { return !wait(database->getDraft(QStringLiteral("42"))).has_value(); }));
    ASSERT_TRUE(test::eventually([&] {
        return loaded() && state().messages.first().content == QStringLiteral("hello there")
            && !ChatBloc::isLocalId(state().messages.first().id);
    }));
    // The page renders a state on the next turn of the event loop, so the list follows the holder a little later.
    const QString confirmedId = state().messages.first().id;
    EXPECT_TRUE(test::eventually([&] { return screen->messageList()->containsMessage(confirmedId); }));
}

TEST_F(ChatScreenTest, ASendThatCannotGoOutKeepsTheText)
{
    chat->seed(60, 2);
    chat->failPages = true;
    // The jump's window cannot be loaded: the conversation ends in its error view.
    open(chat->idAtOffset(10));
    ASSERT_TRUE(test::eventually([&] { return screen->chatBloc()->is<ChatError>(); }));
    // Shown by the render queued for the next turn of the event loop.
    EXPECT_TRUE(
        test::eventually([&] { return screen->findChild<QWidget *>(QStringLiteral("chatListError"))->isVisible(); }));
    type(QStringLiteral("keep me"));
    clickSend();
    ASSERT_TRUE(test::settled());
    EXPECT_EQ(screen->composer()->text(), QStringLiteral("keep me"));
    EXPECT_TRUE(backend->requestsTo("POST", QStringLiteral("/messages")).isEmpty());

    // Retry brings the conversation back; a text of more than three messages is refused whole, with a reason.
    chat->failPages = false;
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("chatListRetry")), Qt::LeftButton);
    ASSERT_TRUE(test::eventually([&] { return loaded(); }));
    const QString word(720, QLatin1Char('w'));
    const QString tooLong = QStringList { word, word, word, word }.join(QLatin1Char(' '));
    screen->composer()->setText(tooLong);
    EXPECT_TRUE(screen->composer()->counter()->text().contains(QStringLiteral("4 / 3")));
    clickSend();
    EXPECT_EQ(screen->composer()->text(), tooLong);
    EXPECT_EQ(barText(screen), AppLocalizations::of().messageTooLong());
    ASSERT_TRUE(test::settled());
    EXPECT_TRUE(backend->requestsTo("POST", QStringLiteral("/messages")).isEmpty());
}

TEST_F(ChatScreenTest, TheOptionsSheetRepliesDeletesAndReports)
{
    chat->seed(3, 2);
    chat->add(userId, QStringLiteral("mine"), QDateTime::currentDateTimeUtc().addSecs(-30));
    open();
    ASSERT_TRUE(test::eventually([&] { return loaded() && state().messages.size() == 4; }));
    const Message other = state().messages.at(1);
    const Message own = state().messages.at(0);

    // Another member's message: reply, copy, link and report; no delete, pin or moderation without rights.
    screen->showMessageOptions(other);
    for (const char *name : { "optionReply", "optionCopy", "optionLink", "optionReport" })
        EXPECT_NE(sheetEntry(name), nullptr) << name;
    for (const char *name : { "optionResend", "optionPin", "optionModerate", "optionDelete" })
        EXPECT_EQ(sheetEntry(name), nullptr) << name;
    QTest::mouseClick(qobject_cast<QPushButton *>(sheetEntry("optionReply")), Qt::LeftButton);
    ASSERT_TRUE(screen->composer()->replyTo().has_value());
    EXPECT_TRUE(screen->findChild<QWidget *>(QStringLiteral("replyBar"))->isVisible());
    type(QStringLiteral("ok"));
    clickSend();
    ASSERT_TRUE(test::eventually([&] { return !backend->requestsTo("POST", QStringLiteral("/messages")).isEmpty(); }));
    EXPECT_EQ(backend->requestsTo("POST", QStringLiteral("/messages")).last().body["content"],
        ("> @bob: " + other.content + "\nok").toStdString());
    EXPECT_FALSE(screen->composer()->replyTo().has_value());

    // The own message offers delete: the request goes out at once and the message leaves the list.
    ASSERT_TRUE(test::settled());
    screen->showMessageOptions(own);
    ASSERT_NE(sheetEntry("optionDelete"), nullptr);
    QTest::mouseClick(qobject_cast<QPushButton *>(sheetEntry("optionDelete")), Qt::LeftButton);
    EXPECT_TRUE(screen->deletingIds().contains(own.id));
    ASSERT_TRUE(test::eventually(
        [&] { return !backend->requestsTo("DELETE", QStringLiteral("/messages/") + own.id).isEmpty(); }));
    ASSERT_TRUE(test::eventually([&] { return loaded() && !state().find(own.id); }));

    // Report: the button waits for a reason; a failed report says so in its own words.
    chat->failReport = true;
    ASSERT_TRUE(test::settled());
    screen->showMessageOptions(other);
    QTest::mouseClick(qobject_cast<QPushButton *>(sheetEntry("optionReport")), Qt::LeftButton);
    auto *confirm = window->findChild<QPushButton *>(QStringLiteral("reportConfirm"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_FALSE(confirm->isEnabled());
    window->findChild<QRadioButton *>(QStringLiteral("reportReason_scam"))->click();
    EXPECT_TRUE(confirm->isEnabled());
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(test::eventually([&] { return barText(screen) == AppLocalizations::of().failedToSendReport(); }));
    const auto reports
        = backend->requestsTo("POST", QStringLiteral("/messages/") + other.id + QStringLiteral("/report"));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.first().body["reason"], "scam");
}

TEST_F(ChatScreenTest, ReplyChosenByKeysPutsTheFocusInTheComposerWithTheReplyBar)
{
    chat->seed(3, 2);
    open();
    ASSERT_TRUE(test::eventually([&] { return loaded() && state().messages.size() == 3; }));
    const QString newest = state().messages.first().id;
    ASSERT_TRUE(test::eventually([&] { return screen->messageList()->containsMessage(newest); }));
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // The list's current message is the newest one; the context-menu key opens its options.
    MessageListView *list = screen->messageList();
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::eventually([&] { return list->hasFocus(); }));
    QTest::keyClick(list, Qt::Key_Menu);
    auto *reply = qobject_cast<QPushButton *>(sheetEntry("optionReply"));
    ASSERT_NE(reply, nullptr);
    reply->setFocus(Qt::TabFocusReason);
    QTest::keyClick(reply, Qt::Key_Return);
    // Whatever closing the sheet queued has run: the focus stays where the reply put it.
    ASSERT_TRUE(test::drainQueued());
    ASSERT_TRUE(screen->composer()->replyTo().has_value());
    EXPECT_EQ(screen->composer()->replyTo()->id, newest);
    EXPECT_TRUE(screen->findChild<QWidget *>(QStringLiteral("replyBar"))->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), screen->composer()->field())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    // What is typed next goes into the answer.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("yes"));
    EXPECT_EQ(screen->composer()->text(), QStringLiteral("yes"));
}

TEST_F(ChatScreenTest, BanFramesForTheSignedInUserChangeTheBarAndAnUnbanReloadsTheRights)
{
    chat->seed(2, 2);
    open();
    ASSERT_TRUE(test::eventually([&] { return loaded(); }));
    SocketDataSource &socket = *sl.get<SocketDataSource>();
    socket.connect();
    ASSERT_TRUE(test::eventually([&] { return socket.isConnected(); }));

    backend->pushJson({ { "type", "user_banned" }, { "data", { { "chat_id", 42 }, { "user_id", userId + 100 } } } });
    backend->pushJson({ { "type", "new_message" },
        { "data",
            { { "id", "live-1" }, { "chat_id", 42 }, { "sender_id", 2 }, { "content", "live" }, { "type", "text" },
                { "sent_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString() } } } });
    ASSERT_TRUE(test::eventually([&] { return loaded() && state().find(QStringLiteral("live-1")); }));
    EXPECT_EQ(screen->bottomBar()->kind(), ChatBottomBarKind::composer); // another user's ban changed nothing

    backend->pushJson({ { "type", "user_banned" },
        { "data", { { "chat_id", 42 }, { "user_id", userId }, { "is_permanent", true }, { "reason", "spam" } } } });
    ASSERT_TRUE(test::eventually([&] { return screen->bottomBar()->kind() == ChatBottomBarKind::banned; }));
    EXPECT_EQ(screen->actions().role, QStringLiteral("banned"));
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("banReason"))->text(), QStringLiteral("spam"));

    const auto lookups = backend->requestsTo("GET", QStringLiteral("/chats/42")).size();
    chat->actions["can_pin_messages"] = true;
    backend->pushJson({ { "type", "user_unbanned" }, { "data", { { "chat_id", "42" }, { "user_id", userId } } } });
    ASSERT_TRUE(test::eventually([&] { return screen->bottomBar()->kind() == ChatBottomBarKind::composer; }));
    ASSERT_TRUE(
        test::eventually([&] { return backend->requestsTo("GET", QStringLiteral("/chats/42")).size() > lookups; }));
    ASSERT_TRUE(test::eventually([&] { return screen->actions().canPinMessages; }));
    socket.disconnect();
}

TEST_F(ChatScreenTest, ADirectChatWithoutHistoryShowsTheEmptyStateAndItsFirstMessageOpensTheChat)
{
    showDirectWithoutChat();
    ASSERT_TRUE(
        test::eventually([&] { return screen->findChild<QWidget *>(QStringLiteral("directEmptyState")) != nullptr; }));
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("directEmptyText"))->text(),
        AppLocalizations::of().directEmptyWith(QStringLiteral("@peer")));
    auto *field = screen->findChild<QPlainTextEdit *>(QStringLiteral("direct_empty_input"));
    auto *send = screen->findChild<QToolButton *>(QStringLiteral("directEmptySend"));

    // A failed first message puts its text back.
    backend->reply("POST", QStringLiteral("/chats/direct"), 500, { { "error", "down" } });
    field->setPlainText(QStringLiteral("hi there"));
    QTest::mouseClick(send, Qt::LeftButton);
    ASSERT_TRUE(test::eventually([&] { return barText(screen) == AppLocalizations::of().firstMessageFailed(); }));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("hi there"));

    // With a chat to write into, the message goes there and the page continues as that chat's conversation.
    chat->type = 4;
    backend->reply("POST", QStringLiteral("/chats/direct"), 200, { { "data", chat->chatJson() } });
    QTest::mouseClick(send, Qt::LeftButton);
    ASSERT_TRUE(test::eventually([&] { return chat->sentContents.contains(QStringLiteral("hi there")); }));
    ASSERT_TRUE(test::eventually([&] {
        return loaded() && std::any_of(state().messages.begin(), state().messages.end(), [](const Message &m) {
            return m.content == QStringLiteral("hi there");
        });
    }));
    EXPECT_EQ(screen->chatId(), QStringLiteral("42"));
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("directEmptyState")), nullptr);
}

// A message only this device knows (its send failed, or is still running) has nothing to delete on the
// backend: it goes from the list and the cache without a request for its local id. One deleted while its
// send runs does not come back when the send succeeds; its server copy is deleted instead.
TEST_F(ChatScreenTest, MessagesThatExistOnlyHereAreDeletedHere)
{
    chat->seed(2, 2);
    open();
    ASSERT_TRUE(test::eventually([&] { return loaded() && state().messages.size() == 2; }));
    const auto localDeletes = [&] {
        int n = 0;
        for (const test::RecordedRequest &r : backend->requests())
            n += r.method == "DELETE" && r.path.contains(QStringLiteral("local-"));
        return n;
    };
    const auto cachedIds = [&] {
        QStringList ids;
        for (const Message &m : wait(database->getMessages(QStringLiteral("42"))))
            ids << m.id;
        return ids;
    };

    // A failed message.
    chat->failSend = true;
    type(QStringLiteral("never sent"));
    clickSend();
    ASSERT_TRUE(test::eventually(
        [&] { return loaded() && state().messages.first().status == MessageStatus::failed; }));
    const Message failed = state().messages.first();
    ASSERT_TRUE(cachedIds().contains(failed.id));
    chat->failSend = false;
    ASSERT_TRUE(test::settled());
    screen->showMessageOptions(failed);
    ASSERT_NE(sheetEntry("optionDelete"), nullptr);
    QTest::mouseClick(qobject_cast<QPushButton *>(sheetEntry("optionDelete")), Qt::LeftButton);
    ASSERT_TRUE(test::eventually([&] { return loaded() && !state().find(failed.id); }));
    ASSERT_TRUE(test::eventually([&] { return !cachedIds().contains(failed.id); }));
    EXPECT_EQ(localDeletes(), 0);
    EXPECT_NE(barText(screen), AppLocalizations::of().failedToDeleteMessage());

    // A message deleted while its send runs: the reply is held until the deletion was asked for.
    QString sentId;
    chat->beforeSendReply = [&](const json &stored) {
        chat->beforeSendReply = nullptr;
        sentId = QString::fromStdString(stored["id"].get<std::string>());
        ASSERT_TRUE(test::eventually([&] {
            return loaded() && state().messages.first().status == MessageStatus::sending;
        }));
        screen->deleteMessage(state().messages.first());
    };
    type(QStringLiteral("changed my mind"));
    clickSend();
    ASSERT_TRUE(test::eventually(
        [&] { return !sentId.isEmpty() && !backend->requestsTo("DELETE", QStringLiteral("/messages/") + sentId).isEmpty(); }));
    ASSERT_TRUE(test::eventually([&] {
        return loaded() && std::none_of(state().messages.begin(), state().messages.end(), [](const Message &m) {
            return m.content == QStringLiteral("changed my mind");
        });
    }));
    ASSERT_TRUE(test::settled());
    EXPECT_FALSE(state().find(sentId));
    EXPECT_FALSE(cachedIds().contains(sentId));
    EXPECT_TRUE(std::none_of(chat->messages.begin(), chat->messages.end(),
        [&](const json &m) { return m["id"] == sentId.toStdString(); }));
    EXPECT_EQ(localDeletes(), 0);
}

// Two quick sends from the empty state of a new direct chat: the second waits for the first, so one message
// goes out, the chat's conversation starts once, and the swap of the empty state happens once.
TEST_F(ChatScreenTest, TheFirstDirectMessageIsSentOnceWhateverIsPressedMeanwhile)
{
    showDirectWithoutChat();
    DirectEmptyState *empty = nullptr;
    ASSERT_TRUE(test::eventually([&] { return (empty = screen->findChild<DirectEmptyState *>()) != nullptr; }));
    chat->type = 4;
    backend->reply("POST", QStringLiteral("/chats/direct"), 200, { { "data", chat->chatJson() } });
    const auto lookups = backend->requestsTo("POST", QStringLiteral("/chats/direct")).size();

    empty->field()->setPlainText(QStringLiteral("first"));
    QTest::mouseClick(empty->findChild<QToolButton *>(QStringLiteral("directEmptySend")), Qt::LeftButton);
    // While it runs the field takes no typing, the button no press, and a send asked for anyway does nothing.
    EXPECT_TRUE(empty->field()->isReadOnly());
    EXPECT_FALSE(empty->findChild<QToolButton *>(QStringLiteral("directEmptySend"))->isEnabled());
    empty->field()->setPlainText(QStringLiteral("second"));
    emit empty->sendRequested();

    ASSERT_TRUE(test::eventually([&] { return loaded(); }));
    ASSERT_TRUE(test::settled());
    EXPECT_EQ(chat->sentContents, QStringList { QStringLiteral("first") });
    EXPECT_EQ(backend->requestsTo("POST", QStringLiteral("/chats/direct")).size(), lookups + 1);
    EXPECT_EQ(backend->requestsTo("GET", QStringLiteral("/chats/42")).size(), 1);
    EXPECT_EQ(screen->findChild<DirectEmptyState *>(), nullptr);
}

// After an unban the rights are loaded again. When that fails the conversation stays, with a bar; only a chat
// that is gone (404) gives way to the error page.
TEST_F(ChatScreenTest, AFailedReloadOfTheRightsKeepsTheConversation)
{
    const struct {
        const char *name;
        int status;
        bool errorPage;
    } cases[] = { { "the backend is busy", 503, false }, { "the chat is gone", 404, true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend->clearReplies();
        chat->seed(2, 2);
        open();
        ASSERT_TRUE(test::eventually([&] { return loaded(); }));
        QWidget *conversation = screen->findChild<QWidget *>(QStringLiteral("chatConversation"));
        ASSERT_TRUE(test::eventually([&] { return conversation->isVisible(); }));
        SocketDataSource &socket = *sl.get<SocketDataSource>();
        socket.connect();
        ASSERT_TRUE(test::eventually([&] { return socket.isConnected(); }));

        backend->reply("GET", QStringLiteral("/chats/42"), c.status, { { "error", "not now" } });
        const auto lookups = backend->requestsTo("GET", QStringLiteral("/chats/42")).size();
        backend->pushJson({ { "type", "user_unbanned" }, { "data", { { "chat_id", 42 }, { "user_id", userId } } } });
        ASSERT_TRUE(
            test::eventually([&] { return backend->requestsTo("GET", QStringLiteral("/chats/42")).size() > lookups; }));
        ASSERT_TRUE(test::eventually([&] { return !barText(screen).isEmpty(); }));
        ASSERT_TRUE(test::settled());
        auto *errorPage = screen->findChild<QWidget *>(QStringLiteral("chatErrorPage"));
        EXPECT_EQ(errorPage && errorPage->isVisible(), c.errorPage);
        EXPECT_EQ(conversation->isVisible(), !c.errorPage);
        if (!c.errorPage) {
            EXPECT_EQ(screen->bottomBar()->kind(), ChatBottomBarKind::composer);
        }
        socket.disconnect();
        screen = nullptr;
        window.reset();
        EXPECT_TRUE(moxil::test::detachedTasksEnded());
    }
}

// The page shown while the chat loads: its title in the user's language unless the opener named the chat,
// and no button that does nothing.
TEST_F(ChatScreenTest, TheLoadingPageSpeaksTheLanguageAndOffersOnlyWorkingButtons)
{
    AppLocalizations::load(QStringLiteral("ru"));
    const QString fallback = AppLocalizations::of().chatFallbackName();
    ASSERT_NE(fallback, QStringLiteral("Chat"));
    const struct {
        const char *name;
        QString given;
        QString title;
    } cases[] = { { "opened by the route without a name", QStringLiteral("Chat"), fallback },
        { "opened without a name", QString(), fallback },
        { "opened with the chat's name", QStringLiteral("Harbour"), QStringLiteral("Harbour") } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Looked at before the chat's information can arrive.
        ChatScreenArgs args;
        args.chatId = QString::number(FakeChat::chatId);
        args.name = c.given;
        show(std::move(args));
        QWidget *progress = screen->findChild<QWidget *>(QStringLiteral("chatProgressPage"));
        ASSERT_TRUE(progress && progress->isVisible());
        auto *bar = progress->findChild<ChatAppBar *>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->findChild<QLabel *>(QStringLiteral("chatTitle"))->text(), c.title);
        for (const char *name : { "chatBlockButton", "chatInfoButton", "chatLeaderboardButton", "chatModerationButton" })
            EXPECT_FALSE(bar->findChild<QWidget *>(QString::fromLatin1(name))->isVisible()) << name;
        auto *help = bar->findChild<QToolButton *>(QStringLiteral("chatHelpButton"));
        ASSERT_TRUE(help->isVisible());
        QTest::mouseClick(help, Qt::LeftButton);
        EXPECT_TRUE(test::eventually([&] { return window->findChild<QWidget *>(QStringLiteral("helpDialogHeader")); }));
        for (ModalOverlay *overlay : ModalOverlay::openOverlays(window.get()))
            overlay->dismiss();
        screen = nullptr;
        window.reset();
        EXPECT_TRUE(moxil::test::detachedTasksEnded());
    }
    AppLocalizations::load(QStringLiteral("en"));
}

} // namespace
} // namespace moxil
