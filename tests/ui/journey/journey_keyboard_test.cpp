// The keyboard alone, through the real application: sign in, open a chat from the list, send a message, open
// the chat's information and come back, open a notification. Every key goes to the widget that has the focus,
// as the platform delivers it, and the focus is checked after every step: a page that takes the window puts it
// on its first useful control, and a page that closes gives it back to the control that opened it.

#include "ui/journey/journey_fixture.h"

#include "demo_world.h"
#include "support/fake_backend.h"

#include "domain/entities/message.h"
#include "presentation/app/my_app.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "presentation/bloc/chat/chat_bloc.h"
#include "presentation/navigation/app_router.h"
#include "presentation/pages/chat/chat_screen.h"
#include "presentation/pages/chat/message_list/message_list_model.h"
#include "presentation/pages/chat/message_list/message_list_view.h"
#include "presentation/pages/chat_info/chat_info_screen.h"
#include "presentation/pages/chats/chats_list_model.h"
#include "presentation/pages/notifications/notification_list_model.h"
#include "presentation/pages/notifications/notifications_page.h"

#include <QApplication>
#include <QListView>
#include <QTest>

namespace moxil {
namespace {

using test::Layout;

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
        settle(30);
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
};

TEST_P(JourneyKeyboard, SignInChatMessageInfoAndANotificationByKeysAlone)
{
    useLayout(GetParam());

    // Sign in: the page opens with the focus in its first field.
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
    // The chats tab takes the focus on its search field.
    waitFocus(QStringLiteral("universalSearchField"));
    ASSERT_TRUE(waitFor([this] { return !backend().requestsTo("GET", QStringLiteral("/sync")).isEmpty(); }));
    settle(200);

    // Open a chat from the list: its first row is current as soon as the list has the focus. The second row is
    // opened, so that the row the focus comes back to is not merely the first one.
    tabTo(QStringLiteral("chatsListView"));
    auto *list = qobject_cast<QListView *>(QApplication::focusWidget());
    ASSERT_TRUE(waitFor([list] { return list->currentIndex().isValid() && list->model()->rowCount() > 2; }));
    ASSERT_EQ(list->currentIndex().row(), 0);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Up);
    ASSERT_EQ(list->currentIndex().row(), 1);
    const QString openedChat = list->currentIndex().data(ChatsListModel::KeyRole).toString();
    ASSERT_FALSE(openedChat.isEmpty());
    key(Qt::Key_Return);
    ChatScreen *chat = waitShown<ChatScreen>();
    ASSERT_NE(chat, nullptr);
    // The conversation opens ready to type.
    waitFocus(QStringLiteral("messageField"));
    // A send before the conversation has loaded keeps the text in the field, so the user waits for it.
    ASSERT_TRUE(waitFor([chat] { return chat->chatBloc() && chat->chatBloc()->is<ChatLoaded>(); }));

    // Send a message (Ctrl+Enter; Enter alone starts a new line).
    const QString text = QStringLiteral("Typed without a mouse %1").arg(GetParam() == Layout::desktop ? 1 : 2);
    type(text);
    key(Qt::Key_Return, Qt::ControlModifier);
    auto *messages = chat->findChild<MessageListView *>();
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

    // Open the chat's information from its app bar and come back: the focus returns to the opener.
    tabTo(QStringLiteral("chatInfoButton"), true);
    key(Qt::Key_Space);
    ASSERT_NE(waitShown<ChatInfoScreen>(), nullptr);
    ASSERT_TRUE(waitFor([] { return focusInside<ChatInfoScreen>(); })) << focusName().toStdString();
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitGone<ChatInfoScreen>());
    waitFocus(QStringLiteral("chatInfoButton"));

    // Back to the chats list: the focus is on the row of the chat, wherever the new message moved it.
    if (GetParam() == Layout::narrow) {
        // The conversation took the window's place; Escape closes it and shows the chats tab again.
        key(Qt::Key_Escape);
        ASSERT_TRUE(waitGone<ChatScreen>());
    } else {
        // The conversation stays open beside the list; the keys go back to the list.
        tabTo(QStringLiteral("chatsListView"), true, 80);
    }
    waitFocus(QStringLiteral("chatsListView"));
    list = qobject_cast<QListView *>(QApplication::focusWidget());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentIndex().data(ChatsListModel::KeyRole).toString(), openedChat)
        << "current row " << list->currentIndex().row();

    // Open a notification: to the notifications tab by its navigation item, then the list.
    tabTo(QStringLiteral("navNotifications"));
    key(Qt::Key_Space);
    NotificationsPage *notifications = waitShown<NotificationsPage>();
    ASSERT_NE(notifications, nullptr);
    auto *tiles = notifications->findChild<QListView *>(QStringLiteral("notificationsList"));
    ASSERT_NE(tiles, nullptr);
    ASSERT_TRUE(waitFor([tiles] { return tiles->isVisible() && tiles->model()->rowCount() > 0; }));
    tabTo(QStringLiteral("notificationsList"));
    ASSERT_TRUE(tiles->currentIndex().isValid());
    // Down to the first unread one (the demo world has some), so opening it also marks it read.
    auto *model = qobject_cast<NotificationListModel *>(tiles->model());
    ASSERT_NE(model, nullptr);
    for (int i = 0; i < model->rowCount() && model->at(tiles->currentIndex().row())->isRead; ++i)
        key(Qt::Key_Down);
    ASSERT_FALSE(model->at(tiles->currentIndex().row())->isRead);
    key(Qt::Key_Return);
    // The notification is read, and opened where it leads.
    ASSERT_TRUE(waitFor([this] {
        for (const test::RecordedRequest &request : backend().requests()) {
            if (request.method == "PUT" && request.path.startsWith(QLatin1String("/notifications/"))
                && request.path.endsWith(QLatin1String("/read")))
                return true;
        }
        return false;
    }));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Journey, JourneyKeyboard, ::testing::Values(Layout::desktop, Layout::narrow),
    [](const ::testing::TestParamInfo<Layout> &info) { return info.param == Layout::desktop ? "desktop" : "narrow"; });

} // namespace
} // namespace moxil
