#include "ui/journey/journey_fixture.h"

#include "demo_world.h"
#include "dev_server.h"

#include "core/db/database_paths.h"
#include "core/locale/locale_service.h"
#include "platform/preferences.h"
#include "presentation/app/app_entry.h"
#include "presentation/app/my_app.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "presentation/navigation/app_router.h"
#include "presentation/pages/chat/chat_screen.h"
#include "presentation/pages/chat/message_list/message_list_view.h"
#include "presentation/pages/chats/chats_list_page.h"
#include "presentation/pages/chats/chats_tab.h"
#include "presentation/shell/main_layout.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "support/fake_backend.h"
#include "support/test_stores.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QTest>

namespace moxil::test {

namespace {

const QString tokenKey = QStringLiteral("jwt_token");
const QString cachedUserKey = QStringLiteral("cached_user");
// The page that covers the whole window above the layout (point pages pushed from a route).
const QString coverName = QStringLiteral("pointPageCover");

bool isBackControl(const QString &name)
{
    return name == QLatin1String("backButton") || name == QLatin1String("rightPanelBack")
        || name == QLatin1String("chatBackButton")
        || (name.endsWith(QLatin1String("Back")) && name != QLatin1String("reactionGridBack"));
}

} // namespace

QSize windowSize(Layout layout)
{
    return layout == Layout::desktop ? QSize(1280, 800) : QSize(420, 860);
}

const char *layoutName(Layout layout)
{
    return layout == Layout::desktop ? "desktop 1280x800" : "narrow 420x860";
}

JourneyFixture::JourneyFixture() = default;
JourneyFixture::~JourneyFixture() = default;

void JourneyFixture::SetUp()
{
    std::shared_ptr<KeychainSecureStore> keyring = useTestKeyring();
    awaitTask(keyring->remove(tokenKey));
    Preferences::remove(cachedUserKey);
    m_server = std::make_unique<devserver::DevServer>(0);
    qputenv("MOXIL_API_BASE_URL", m_server->apiBaseUrl().toUtf8());
    ASSERT_TRUE(m_databases.isValid());
    setDatabasesDirectory(m_databases.path());

    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("journeyWindow"));
    // The desktop host's window minimum, so that its layout cannot hold the window wider than a user can make it.
    m_window->setMinimumSize(360, 560);
    m_window->resize(windowSize(Layout::desktop));
    ASSERT_TRUE(awaitTask(appMain(*m_window)));
    m_window->show();
    m_root = m_window->findChild<MyApp *>();
    ASSERT_NE(m_root, nullptr);
}

void JourneyFixture::TearDown()
{
    if (m_window) {
        for (ModalOverlay *overlay : ModalOverlay::openOverlays(m_window.get()))
            overlay->dismiss();
    }
    m_window.reset();
    m_root = nullptr;
    appShutdown();
    setDatabasesDirectory(QString());
    LocaleService::setLocale(QStringLiteral("en"));
    if (std::shared_ptr<KeychainSecureStore> keyring = useTestKeyring())
        awaitTask(keyring->remove(tokenKey));
    Preferences::remove(cachedUserKey);
    qunsetenv("MOXIL_API_BASE_URL");
    m_server.reset();
}

devserver::DemoWorld &JourneyFixture::world() const
{
    return m_server->world();
}

FakeBackend &JourneyFixture::backend() const
{
    return m_server->backend();
}

void JourneyFixture::signIn()
{
    ASSERT_TRUE(waitFor([] { return appRouter().location() == QLatin1String("/login"); }))
        << appRouter().location().toStdString();
    QLineEdit *email = nullptr;
    QLineEdit *password = nullptr;
    ASSERT_TRUE(waitFor([&] {
        email = qobject_cast<QLineEdit *>(visible(QStringLiteral("emailField")));
        password = qobject_cast<QLineEdit *>(visible(QStringLiteral("passwordField")));
        return email && password;
    }));
    QTest::keyClicks(email, QString::fromLatin1(devserver::DemoWorld::demoEmail));
    QTest::keyClicks(password, QString::fromLatin1(devserver::DemoWorld::demoPassword));
    ASSERT_TRUE(click(QStringLiteral("signInButton")));
    ASSERT_TRUE(waitFor(
        [this] {
            return std::holds_alternative<Authenticated>(m_root->authBloc().state())
                && appRouter().location() == QLatin1String("/chats");
        },
        20000))
        << appRouter().location().toStdString();
    // The first synchronisation has answered: the chats are in the cache.
    ASSERT_TRUE(waitFor([this] { return !backend().requestsTo("GET", QStringLiteral("/sync")).isEmpty(); }));
    settle(200);
}

void JourneyFixture::useLayout(Layout layout)
{
    m_window->resize(windowSize(layout));
    const bool desktop = layout == Layout::desktop;
    ASSERT_TRUE(waitFor([&] {
        if (m_window->size() != windowSize(layout))
            return false;
        for (MainLayout *main : m_window->findChildren<MainLayout *>()) {
            if (main->isVisible() && main->isDesktopLayout() != desktop)
                return false;
        }
        return true;
    })) << layoutName(layout);
    settle(50);
}

bool JourneyFixture::onScreen(const QWidget *widget) const
{
    if (!widget || !widget->isVisible() || widget->window() != m_window.get())
        return false;
    // A page covering the window hides everything but itself.
    const QWidget *cover = nullptr;
    for (QWidget *child : m_window->findChildren<QWidget *>(coverName, Qt::FindDirectChildrenOnly)) {
        if (child->isVisible())
            cover = child;
    }
    return !cover || cover == widget || cover->isAncestorOf(widget);
}

QList<QWidget *> JourneyFixture::shownWidgets() const
{
    QList<QWidget *> shown;
    for (QWidget *widget : m_window->findChildren<QWidget *>()) {
        if (onScreen(widget))
            shown.append(widget);
    }
    return shown;
}

QWidget *JourneyFixture::visible(const QString &objectName) const
{
    QWidget *found = nullptr;
    for (QWidget *widget : m_window->findChildren<QWidget *>(objectName)) {
        if (onScreen(widget))
            found = widget;
    }
    return found;
}

void JourneyFixture::clickAt(QWidget *widget, std::optional<QPoint> at)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at.value_or(widget->rect().center()));
}

bool JourneyFixture::click(const QString &objectName, int timeoutMs)
{
    QWidget *target = nullptr;
    if (!waitFor(
            [&] {
                target = visible(objectName);
                return target && target->isEnabled();
            },
            timeoutMs)) {
        ADD_FAILURE() << "nothing named " << objectName.toStdString() << " to click";
        return false;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(target))
        button->setFocus(Qt::MouseFocusReason);
    clickAt(target);
    return true;
}

QWidget *JourneyFixture::backControl() const
{
    QWidget *found = nullptr;
    for (QAbstractButton *button : m_window->findChildren<QAbstractButton *>()) {
        if (isBackControl(button->objectName()) && onScreen(button) && button->isEnabled())
            found = button;
    }
    return found;
}

bool JourneyFixture::pressBack()
{
    QWidget *back = backControl();
    if (!back)
        return false;
    clickAt(back);
    return true;
}

void JourneyFixture::pressEscape()
{
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
}

bool JourneyFixture::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    return eventually(done, timeoutMs);
}

void JourneyFixture::settle(int ms)
{
    QTest::qWait(ms);
}

ChatsListPage *JourneyFixture::chatsList()
{
    ChatsListPage *page = waitShown<ChatsListPage>();
    EXPECT_NE(page, nullptr);
    return page;
}

bool JourneyFixture::clickListRow(QListView *view, const std::function<bool(const QModelIndex &)> &matches)
{
    QModelIndex found;
    const bool came = waitFor([&] {
        for (int row = 0; view && row < view->model()->rowCount(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            if (matches(index)) {
                found = index;
                return true;
            }
        }
        return false;
    });
    if (!came)
        return false;
    view->scrollTo(found);
    settle(20);
    clickAt(view->viewport(), view->visualRect(found).center());
    return true;
}

ChatScreen *JourneyFixture::openChat(const QString &name)
{
    ChatsListPage *list = chatsList();
    if (!list)
        return nullptr;
    const bool clicked = clickListRow(list->chatsTab()->listView(),
        [&](const QModelIndex &index) { return index.data(Qt::DisplayRole).toString() == name; });
    EXPECT_TRUE(clicked) << "no chat row " << name.toStdString();
    ChatScreen *chat = nullptr;
    EXPECT_TRUE(waitFor([&] {
        chat = shown<ChatScreen>();
        return chat && chat->findChild<MessageListView *>() && chat->findChild<MessageListView *>()->isVisible();
    })) << name.toStdString();
    return chat;
}

} // namespace moxil::test
