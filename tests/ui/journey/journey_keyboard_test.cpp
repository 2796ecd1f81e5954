// The keyboard alone, through the real application: sign in, open a chat from the list, send a message, open
// the chat's information and come back, open a notification. Every key goes to the widget that has the focus,
// as the platform delivers it, and the focus is checked after every step: a page that takes the window puts it
// on its first useful control, and a page that closes gives it back to the control that opened it. Each page
// opens where the layout puts it: the notification's conversation at the message it names.

#include "ui/journey/journey_fixture.h"
#include "ui/journey/page_placement.h"

#include "demo_world.h"
#include "support/fake_backend.h"

#include "core/db/database_paths.h"
#include "data/datasources/signal/signal_service.h"
#include "domain/entities/message.h"
#include "presentation/app/my_app.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "presentation/bloc/chat/chat_bloc.h"
#include "presentation/bloc/profile/profile_bloc.h"
#include "presentation/navigation/app_router.h"
#include "presentation/pages/chat/chat_screen.h"
#include "presentation/pages/chat/message_list/message_list_model.h"
#include "presentation/pages/chat/message_list/message_list_view.h"
#include "presentation/pages/chat_info/chat_info_screen.h"
#include "presentation/pages/chats/chats_list_model.h"
#include "presentation/pages/notifications/notification_list_model.h"
#include "presentation/pages/notifications/notifications_page.h"
#include "presentation/pages/profile/profile_page.h"
#include "support/test_stores.h"
#include "support/wait.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QListView>
#include <QTest>

namespace moxil {
namespace {

using test::Layout;
using test::Place;

QString focusName()
{
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("(no focus)");
}

template<typename T>
bool focusInside()
{
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<T *>(w))
            return true;
    }
    return false;
}

class JourneyKeyboard : public test::JourneyFixture, public ::testing::WithParamInterface<Layout> {
public:
    // One key to the focused widget; there must be one.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "no focus for key " << k;
        QTest::keyClick(focus, k, modifiers);
        settle();
    }

    void type(const QString &text)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClicks(focus, text);
    }

    // Tab (or Shift+Tab) until `objectName` has the focus; every step leaves the focus somewhere.
    void tabTo(const QString &objectName, bool backwards = false, int maxPresses = 40)
    {
        for (int i = 0; i < maxPresses && focusName() != objectName; ++i) {
            key(backwards ? Qt::Key_Backtab : Qt::Key_Tab);
            ASSERT_NE(QApplication::focusWidget(), nullptr) << "Tab left the focus nowhere";
        }
        ASSERT_EQ(focusName(), objectName);
    }

    void waitFocus(const QString &objectName)
    {
        ASSERT_TRUE(waitFor([&] { return focusName() == objectName; })) << "focus on " << focusName().toStdString()
                                                                     << ", expected " << objectName.toStdString();
    }

    // Where a page that the chats or notifications tab opens lands: beside it in the panel on the desktop
    // layout, a route over the whole window on the narrow one.
    static Place secondary() { return GetParam() == Layout::desktop ? Place::panel : Place::route; }

    // Sign in: the page opens with the focus in its first field; the chats tab takes it on its search field.
    void signInByKeys()
    {
        ASSERT_TRUE(waitFor([] { return appRouter().location() == QLatin1String("/login"); }));
        waitFocus(QStringLiteral("emailField"));
        type(QString::fromLatin1(devserver::DemoWorld::demoEmail));
        key(Qt::Key_Tab);
        ASSERT_EQ(focusName(), QStringLiteral("passwordField"));
        type(QString::fromLatin1(devserver::DemoWorld::demoPassword));
        key(Qt::Key_Return);
        ASSERT_TRUE(waitFor(
            [this] {
                return std::holds_alternative<Authenticated>(root()->authBloc().state())
                    && appRouter().location() == QLatin1String("/chats");
            },
            20000));
        waitFocus(QStringLiteral("universalSearchField"));
        ASSERT_TRUE(waitFor([this] { return !backend().requestsTo("GET", QStringLiteral("/sync")).isEmpty(); }));
        settle();
    }

    // Opens a chat from the list: its first row is current as soon as the list has the focus. The second row is
    // opened, so that the row the focus comes back to is not merely the first one. `opened` gets the chat's key.
    void openSecondChatByKeys(QString &opened)
    {
        ASSERT_NO_FATAL_FAILURE(tabTo(QStringLiteral("chatsListView")));
        auto *list = qobject_cast<QListView *>(QApplication::focusWidget());
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(waitFor([list] { return list->currentIndex().isValid() && list->model()->rowCount() > 2; }));
        ASSERT_EQ(list->currentIndex().row(), 0);
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Up);
        ASSERT_EQ(list->currentIndex().row(), 1);
        opened = list->currentIndex().data(ChatsListModel::KeyRole).toString();
        ASSERT_FALSE(opened.isEmpty());
        key(Qt::Key_Return);
        m_chat = waitShown<ChatScreen>();
        ASSERT_NE(m_chat, nullptr) << "Enter on the row opened no conversation";
        EXPECT_EQ(m_chat->args().chatId, opened);
        EXPECT_EQ(test::placeOf(m_chat), secondary()) << "the conversation opened in the wrong place";
        // The conversation opens ready to type.
        waitFocus(QStringLiteral("messageField"));
        // A send before the conversation has loaded keeps the text in the field, so the user waits for it.
        ASSERT_TRUE(waitFor([this] { return m_chat->chatBloc() && m_chat->chatBloc()->is<ChatLoaded>(); }));
    }

    // Sends a message with Enter, the field's submit action; the focus stays in the field.
    void sendMessageByKeys()
    {
        const QString text = QStringLiteral("Typed without a mouse %1").arg(GetParam() == Layout::desktop ? 1 : 2);
        type(text);
        key(Qt::Key_Return);
        auto *messages = m_chat->findChild<MessageListView *>();
        ASSERT_NE(messages, nullptr);
        ASSERT_TRUE(waitFor([messages, &text] {
            const MessageListModel *model = messages->model();
            for (int row = 0; row < model->size(); ++row) {
                if (model->at(row).content == text)
                    return true;
            }
            return false;
        }));
        EXPECT_EQ(focusName(), QStringLiteral("messageField"));
    }

    // Opens the chat's information from its app bar and comes back: the focus returns to the opener.
    void chatInfoAndBackByKeys()
    {
        ASSERT_NO_FATAL_FAILURE(tabTo(QStringLiteral("chatInfoButton"), true));
        key(Qt::Key_Space);
        auto *info = waitShown<ChatInfoScreen>();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(test::placeOf(info), secondary()) << "the chat's information opened in the wrong place";
        ASSERT_TRUE(waitFor([] { return focusInside<ChatInfoScreen>(); })) << focusName().toStdString();
        key(Qt::Key_Escape);
        ASSERT_TRUE(waitGone<ChatInfoScreen>());
        waitFocus(QStringLiteral("chatInfoButton"));
    }

    // Back to the chats list: the focus is on the row of the chat, wherever the new message moved it.
    void backToTheChatsListByKeys(const QString &openedChat)
    {
        if (GetParam() == Layout::narrow) {
            // The conversation took the window's place; Escape closes it and shows the chats tab again.
            key(Qt::Key_Escape);
            ASSERT_TRUE(waitGone<ChatScreen>());
        } else {
            // The conversation stays open beside the list; the keys go back to the list.
            tabTo(QStringLiteral("chatsListView"), true, 80);
        }
        waitFocus(QStringLiteral("chatsListView"));
        auto *list = qobject_cast<QListView *>(QApplication::focusWidget());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->currentIndex().data(ChatsListModel::KeyRole).toString(), openedChat)
            << "current row " << list->currentIndex().row();
    }

    // The demo world's unread reply: the notification the journey opens, and where it leads.
    const nlohmann::json &unreadReply()
    {
        for (const nlohmann::json &item : world().notifications()) {
            if (item.value("type", std::string()) == "reply_in_chat" && !item.value("is_read", true))
                return item;
        }
        ADD_FAILURE() << "the demo world has no unread reply";
        static const nlohmann::json none = nlohmann::json::object();
        return none;
    }

    // To the notifications tab by its navigation item, then down the list to the unread reply and Enter: it is
    // marked read, and its message opens in its conversation where the tab opens a chat.
    void openTheUnreadReplyByKeys()
    {
        const nlohmann::json &reply = unreadReply();
        ASSERT_TRUE(reply.contains("id") && reply.contains("chat_id") && reply.contains("message_id"));
        const qint64 replyId = reply["id"].get<qint64>();
        ASSERT_NO_FATAL_FAILURE(tabTo(QStringLiteral("navNotifications")));
        key(Qt::Key_Space);
        NotificationsPage *notifications = waitShown<NotificationsPage>();
        ASSERT_NE(notifications, nullptr);
        auto *tiles = notifications->findChild<QListView *>(QStringLiteral("notificationsList"));
        ASSERT_NE(tiles, nullptr);
        ASSERT_TRUE(waitFor([tiles] { return tiles->isVisible() && tiles->model()->rowCount() > 0; }));
        ASSERT_NO_FATAL_FAILURE(tabTo(QStringLiteral("notificationsList")));
        ASSERT_TRUE(tiles->currentIndex().isValid());
        auto *model = qobject_cast<NotificationListModel *>(tiles->model());
        ASSERT_NE(model, nullptr);
        for (int i = 0; i < model->rowCount() && model->at(tiles->currentIndex().row())->id != replyId; ++i)
            key(Qt::Key_Down);
        ASSERT_EQ(model->at(tiles->currentIndex().row())->id, replyId) << "the reply is not listed";
        ASSERT_FALSE(model->at(tiles->currentIndex().row())->isRead);
        key(Qt::Key_Return);
        const QString readPath = QStringLiteral("/notifications/%1/read").arg(replyId);
        EXPECT_TRUE(waitFor([&] { return !backend().requestsTo("PUT", readPath).isEmpty(); })) << "not marked read";
        const QString chatId = QString::number(reply["chat_id"].get<qint64>());
        const QString messageId = QString::fromStdString(reply["message_id"].get<std::string>());
        ChatScreen *chat = nullptr;
        ASSERT_TRUE(waitFor([&] {
            chat = shown<ChatScreen>();
            return chat && chat->args().chatId == chatId;
        })) << "Enter on the reply did not open its conversation";
        EXPECT_EQ(chat->args().messageId, std::optional<QString>(messageId)) << "not opened at the reply";
        EXPECT_EQ(test::placeOf(chat), secondary()) << "the reply's conversation opened in the wrong place";
        EXPECT_TRUE(waitFor([&] { return chat->isAncestorOf(QApplication::focusWidget()); }))
            << "the focus is on " << focusName().toStdString();
    }

private:
    ChatScreen *m_chat = nullptr;
};

TEST_P(JourneyKeyboard, SignInChatMessageInfoAndANotificationByKeysAlone)
{
    useLayout(GetParam());
    ASSERT_NO_FATAL_FAILURE(signInByKeys());
    QString openedChat;
    ASSERT_NO_FATAL_FAILURE(openSecondChatByKeys(openedChat));
    ASSERT_NO_FATAL_FAILURE(sendMessageByKeys());
    ASSERT_NO_FATAL_FAILURE(chatInfoAndBackByKeys());
    ASSERT_NO_FATAL_FAILURE(backToTheChatsListByKeys(openedChat));
    openTheUnreadReplyByKeys();
}

// Enter on a fresh sign-out confirmation is "Cancel": signing out empties the cache and wipes the encryption
// keys, so that answer is never the default. The dialog is opened by keys from the own profile; afterwards the
// user is still signed in, the token is kept and the encryption store is untouched.
TEST_P(JourneyKeyboard, EnterOnAFreshSignOutConfirmationKeepsTheUserSignedIn)
{
    useLayout(GetParam());
    ASSERT_NO_FATAL_FAILURE(signInByKeys());
    const std::shared_ptr<KeychainSecureStore> keyring = test::useTestKeyring();
    const std::optional<QString> token = test::awaitTask(keyring->read(QStringLiteral("jwt_token")));
    ASSERT_TRUE(token && !token->isEmpty());
    // The encryption store as the first direct message opens it: its keys in the keyring, its file on disk.
    ASSERT_NE(test::awaitTask(SignalService::instance()), nullptr);
    const QString signalKeys = QStringLiteral("signal_identity_keypair");
    const std::optional<QString> identity = test::awaitTask(keyring->read(signalKeys));
    ASSERT_TRUE(identity && !identity->isEmpty());
    const QString signalFile = QDir(databasesDirectory()).filePath(QStringLiteral("moxil_signal.db"));
    ASSERT_TRUE(QFileInfo::exists(signalFile));

    ASSERT_NO_FATAL_FAILURE(tabTo(QStringLiteral("navProfile")));
    key(Qt::Key_Space);
    ASSERT_NE(waitShown<ProfilePage>(), nullptr);
    ASSERT_NO_FATAL_FAILURE(tabTo(QStringLiteral("profileLogout")));
    key(Qt::Key_Space);
    ASSERT_NE(visible(QStringLiteral("logoutDialog")), nullptr);
    waitFocus(QStringLiteral("logoutCancel"));
    key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([this] { return visible(QStringLiteral("logoutDialog")) == nullptr; }))
        << "Enter left the dialog open";
    settle();

    EXPECT_TRUE(std::holds_alternative<Authenticated>(root()->authBloc().state()));
    EXPECT_NE(appRouter().location(), QStringLiteral("/login"));
    EXPECT_NE(shown<ProfilePage>(), nullptr);
    EXPECT_EQ(test::awaitTask(keyring->read(QStringLiteral("jwt_token"))), token);
    EXPECT_EQ(test::awaitTask(keyring->read(signalKeys)), identity);
    EXPECT_TRUE(QFileInfo::exists(signalFile));
}

INSTANTIATE_TEST_SUITE_P(Journey, JourneyKeyboard, ::testing::Values(Layout::desktop, Layout::narrow),
    [](const ::testing::TestParamInfo<Layout> &info) { return info.param == Layout::desktop ? "desktop" : "narrow"; });

} // namespace
} // namespace moxil
