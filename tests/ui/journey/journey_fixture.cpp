/*
 * Runs the whole application against a local dev server for journey tests. SetUp clears any stored
 * token and cached user, starts a DevServer, passes its URL to the app through an environment
 * variable, points the databases at a temporary directory and starts an AppHarness at the desktop
 * size. TearDown stops the app and then undoes those steps, resetting the server last. In between,
 * the helpers find named widgets that are really on screen (not hidden under a visible cover
 * page), click them, poll until a condition holds, and switch the window between layouts. m_window
 * and m_root are null once the app has stopped.
 */
#include "ui/journey/journey_fixture.h"

#include "demo_world.h"
#include "dev_server.h"

#include "core/db/database_paths.h"
#include "core/locale/locale_service.h"
#include "platform/preferences.h"
#include "presentation/app/my_app.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "presentation/navigation/app_router.h"
#include "presentation/pages/chat/chat_screen.h"
#include "presentation/pages/chat/message_list/message_list_view.h"
#include "presentation/pages/chats/chats_list_page.h"
#include "presentation/pages/chats/chats_tab.h"
#include "presentation/shell/main_layout.h"
#include "support/app_harness.h"
#include "support/fake_backend.h"
#include "support/stop_checks.h"
#include "support/test_stores.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QListView>
#include <QTest>

namespace moxil::test {

namespace {

const QString tokenKey = QStringLiteral("jwt_token");
const QString cachedUserKey = QStringLiteral("cached_user");
// The page that covers the whole window above the layout (point pages pushed from a route).
const QString coverName = QStringLiteral("pointPageCover");

// A back control is one of three fixed names or any name ending in "Back", except
// "reactionGridBack".
bool isBackControl(const QString &name)
{
    return name == QLatin1String("backButton") || name == QLatin1String("rightPanelBack")
        || name == QLatin1String("chatBackButton")
        || (name.endsWith(QLatin1String("Back")) && name != QLatin1String("reactionGridBack"));
}

} // namespace

QSize windowSize(Layout layout)
{
    // Desktop is 1280×800 and narrow is 420×860; useLayout waits for exactly these sizes.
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
    // The token and cached user are removed and awaited before the app starts, so no earlier
    // session carries over into this test.
    awaitTask(keyring->remove(tokenKey));
    Preferences::remove(cachedUserKey);
    m_server = std::make_unique<devserver::DevServer>(0);
    // The variable must be set before the AppHarness is created below, so the app uses this test's
    // server.
    qputenv("MOXIL_API_BASE_URL", m_server->apiBaseUrl().toUtf8());
    ASSERT_TRUE(m_databases.isValid());
    setDatabasesDirectory(m_databases.path());

    m_app = std::make_unique<AppHarness>(*m_server);
    QString error;
    ASSERT_TRUE(m_app->start(windowSize(Layout::desktop), error)) << error.toStdString();
    m_window = &m_app->window();
    m_root = m_app->root();
    ASSERT_NE(m_root, nullptr);
}

void JourneyFixture::stopApplication()
{
    // The pointers are cleared first, so nothing reaches the window after the harness has stopped;
    // whatever stop reports goes to expectNothingOutlived.
    m_window = nullptr;
    m_root = nullptr;
    if (m_app)
        expectNothingOutlived(m_app->stop());
    m_app.reset();
}

void JourneyFixture::TearDown()
{
    // The app is stopped before the server it talks to is reset, and before its database directory
    // and environment are cleared.
    stopApplication();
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

void JourneyFixture::signIn(bool thenSettle)
{
    // Signing in requires the router to be at /login; afterwards it must be at /chats with at
    // least one GET /sync recorded.
    ASSERT_TRUE(waitFor([] { return appRouter().location() == QLatin1String("/login"); }))
        << appRouter().location().toStdString();
    QString error;
    ASSERT_TRUE(m_app->signIn(error, thenSettle)) << error.toStdString();
    ASSERT_EQ(appRouter().location(), QStringLiteral("/chats"));
    // The first synchronisation has been asked for (and, settled, has answered: the chats are in the cache).
    ASSERT_TRUE(waitFor([this] { return !backend().requestsTo("GET", QStringLiteral("/sync")).isEmpty(); }));
}

void JourneyFixture::useLayout(Layout layout)
{
    // Resizing alone is not enough: the wait also requires every visible MainLayout to have
    // switched to the wanted mode before settling.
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
    settle();
}

bool JourneyFixture::onScreen(const QWidget *widget) const
{
    if (!widget || !widget->isVisible() || widget->window() != m_window)
        return false;
    // A page covering the window hides everything but itself.
    const QWidget *cover = nullptr;
    // Only direct children named as the cover count; if several are visible, the last one found is
    // used.
    for (QWidget *child : m_window->findChildren<QWidget *>(coverName, Qt::FindDirectChildrenOnly)) {
        if (child->isVisible())
            cover = child;
    }
    // With no visible cover, every visible widget in the window counts as on screen.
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
    // When several on-screen widgets share a name, the last one found is returned.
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
    // Polls until a widget with this name is on screen and enabled, or the timeout passes, which
    // records a failure.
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
    // Returns the last enabled, on-screen button with a back-control name.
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
    QTest::keyClick(m_window, Qt::Key_Escape);
}

bool JourneyFixture::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    return eventually(done, timeoutMs);
}

void JourneyFixture::settle()
{
    QString busy;
    if (!m_app->settle(busy))
        ADD_FAILURE() << busy.toStdString();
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
        // Polls the model until some row matches, since the rows may still be arriving.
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
    // The row is scrolled into view and the app settled before visualRect is read, so the click
    // lands on the row's current position in the viewport.
    view->scrollTo(found);
    settle();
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
    // The chat counts as open only once its message list is visible, not merely when the screen
    // exists.
    EXPECT_TRUE(waitFor([&] {
        chat = shown<ChatScreen>();
        return chat && chat->findChild<MessageListView *>() && chat->findChild<MessageListView *>()->isVisible();
    })) << name.toStdString();
    return chat;
}

} // namespace moxil::test
