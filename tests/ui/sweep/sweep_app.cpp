#include "ui/sweep/sweep_app.h"

#include "demo_world.h"
#include "dev_server.h"

#include "core/db/database_paths.h"
#include "core/locale/locale_service.h"
#include "core/theme/app_theme.h"
#include "map/map_view.h"
#include "platform/preferences.h"
#include "presentation/app/app_entry.h"
#include "presentation/app/my_app.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/pages/chat/message_list/message_list_view.h"
#include "presentation/pages/chat_create/chat_create_screen.h"
#include "presentation/pages/map/map_page.h"
#include "presentation/widgets/map_preview/cached_map_preview.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "support/fake_backend.h"
#include "support/test_stores.h"
#include "ui/support/fake_location_service.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <exception>

namespace moxil::test {

namespace {

constexpr int quietMs = 250; // no request for this long: the app's network is idle
constexpr int settleCapMs = 6000; // beyond the minimum
constexpr int longPassMs = 50; // an event-loop pass of ten milliseconds that took this long was busy
constexpr int startTimeoutMs = 30000;

// Somewhere in Tallinn's Old Town, where the demo world lies.
constexpr DevicePosition demoPosition { 59.437, 24.745 };

// A location no route matches: its page is the plain not-found page, cheap to build, so that the next location
// is built afresh even when it equals the previous one.
const QString blankLocation = QStringLiteral("/sweep-blank");

std::unique_ptr<SweepApp> g_app;

// Ends the application after the last test, while the QApplication still exists.
class SweepEnvironment final : public ::testing::Environment {
    void TearDown() override { SweepApp::shutdown(); }
};

[[maybe_unused]] const bool environmentAdded = [] {
    ::testing::AddGlobalTestEnvironment(new SweepEnvironment);
    return true;
}();

QCoro::Task<void> runAppMain(QWidget &window, bool &finished, bool &started, QString &failure)
{
    try {
        started = co_await appMain(window);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    finished = true;
}

// Work a page still does that the server's request record does not show: a spinner waiting for a reply (the
// request has reached the server, the answer is not handled yet), a map's tiles coming in (from the disk cache
// or the tile server), the map tab's and the chat creation's wait before they load the area, a territory
// preview looking up its picture or waiting for its snapshot.
bool pageBusy(const QWidget &window)
{
    for (const ProgressIndicator *spinner : window.findChildren<ProgressIndicator *>()) {
        if (spinner->isVisible())
            return true;
    }
    for (const map::MapView *view : window.findChildren<map::MapView *>()) {
        if (view->isVisible() && !view->visibleTilesSettled())
            return true;
    }
    for (const MapPage *page : window.findChildren<MapPage *>()) {
        if (page->isVisible() && page->isLoadPending())
            return true;
    }
    for (const ChatCreateScreen *page : window.findChildren<ChatCreateScreen *>()) {
        if (page->isVisible() && page->isReloadPending())
            return true;
    }
    for (const MessageListView *list : window.findChildren<MessageListView *>()) {
        // Rows away from the viewport still being measured: the scroll bar's range still moves.
        if (list->isVisible() && list->isMeasuringRows())
            return true;
    }
    for (const CachedMapPreview *preview : window.findChildren<CachedMapPreview *>()) {
        if (preview->isVisible() && preview->isPending())
            return true;
    }
    return false;
}

} // namespace

SweepApp &SweepApp::instance()
{
    if (!g_app)
        g_app.reset(new SweepApp);
    // Every test starts offline (ui/support/offline_machine.cpp); this one needs the demo position and tiles.
    auto location = std::make_shared<FakeLocationService>();
    location->position = demoPosition;
    LocationService::setInstance(std::move(location));
    if (g_app->m_server)
        qputenv("MOXIL_TILE_URL", g_app->m_server->tileUrlTemplate().toUtf8());
    return *g_app;
}

void SweepApp::shutdown()
{
    if (!g_app)
        return;
    g_app.reset();
    appShutdown();
}

SweepApp::SweepApp()
{
    QString error;
    m_ready = start(error) && signIn(error);
    if (!m_ready)
        m_failure = error;
}

SweepApp::~SweepApp()
{
    closeDialogs();
    // The root component goes before the server its requests talk to.
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(20);
    setDatabasesDirectory(QString());
}

bool SweepApp::waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

bool SweepApp::start(QString &error)
{
    useTestKeyring();
    static QTemporaryDir databases;
    setDatabasesDirectory(databases.path());
    try {
        m_server = std::make_unique<devserver::DevServer>(0);
    } catch (const std::exception &failure) {
        error = QStringLiteral("the dev server did not start: ") + QString::fromUtf8(failure.what());
        return false;
    }
    qputenv("MOXIL_API_BASE_URL", m_server->apiBaseUrl().toUtf8());
    qputenv("MOXIL_TILE_URL", m_server->tileUrlTemplate().toUtf8());
    qputenv("MOXIL_THEME", "light");
    Preferences::setString(LocaleService::preferenceKey, QStringLiteral("en"));
    auto location = std::make_shared<FakeLocationService>();
    location->position = demoPosition;
    LocationService::setInstance(std::move(location));

    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("sweepWindow"));
    // The desktop host's window minimum, so that a page's layout cannot hold the window wider than a user can
    // make it when it narrows.
    m_window->setMinimumSize(360, 560);
    m_window->resize(SweepLook().size);
    bool finished = false;
    bool started = false;
    QString failure;
    QCoro::Task<void> task = runAppMain(*m_window, finished, started, failure);
    if (!waitUntil([&] { return finished; }, startTimeoutMs)) {
        error = QStringLiteral("the application did not start");
        return false;
    }
    if (!started) {
        error = QStringLiteral("the application could not start: ") + failure;
        return false;
    }
    m_window->show();
    return true;
}

bool SweepApp::signIn(QString &error)
{
    auto *root = m_window->findChild<MyApp *>();
    if (!root) {
        error = QStringLiteral("the root component is missing");
        return false;
    }
    const auto authenticated = [root] { return std::holds_alternative<Authenticated>(root->authBloc().state()); };
    QLineEdit *email = nullptr;
    QLineEdit *password = nullptr;
    QAbstractButton *button = nullptr;
    const bool shown = waitUntil(
        [&] {
            email = m_window->findChild<QLineEdit *>(QStringLiteral("emailField"));
            password = m_window->findChild<QLineEdit *>(QStringLiteral("passwordField"));
            button = m_window->findChild<QAbstractButton *>(QStringLiteral("signInButton"));
            return authenticated() || (email && password && button && email->isVisible() && button->isEnabled());
        },
        startTimeoutMs);
    if (!shown) {
        error = QStringLiteral("the sign-in screen did not appear (at %1)").arg(appRouter().location());
        return false;
    }
    if (!authenticated()) {
        email->setText(QString::fromLatin1(devserver::DemoWorld::demoEmail));
        password->setText(QString::fromLatin1(devserver::DemoWorld::demoPassword));
        button->click();
    }
    if (!waitUntil([&] { return authenticated() && !appRouter().location().startsWith(QLatin1String("/login")); },
            startTimeoutMs)) {
        error = QStringLiteral("the demo account did not sign in (at %1)").arg(appRouter().location());
        return false;
    }
    settle();
    return true;
}

void SweepApp::closeDialogs()
{
    if (m_window) {
        for (ModalOverlay *overlay : ModalOverlay::openOverlays(m_window.get()))
            overlay->dismiss();
    }
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
            dialog->reject();
    }
}

// The desktop layout keeps the map in its right-hand panel: the map tab's location shows the map there and
// moves the column to the chats tab.
bool SweepApp::mapKeptInPanel(const QString &location) const
{
    if (location != QLatin1String("/map") || appRouter().location() != QLatin1String("/chats"))
        return false;
    for (const MapPage *map : m_window->findChildren<MapPage *>()) {
        if (map->isVisible() && pagePlace(map) == PagePlace::panel)
            return true;
    }
    return false;
}

bool SweepApp::open(const QString &location, const SweepLook &look, QString &error)
{
    if (!m_ready) {
        error = m_failure;
        return false;
    }
    closeDialogs();
    appRouter().go(blankLocation);
    settle(0);
    if (AppTheme::isDark() != look.dark)
        switchTheme(look.dark);
    if (LocaleService::currentLanguageCode() != look.language)
        switchLanguage(look.language);
    if (m_window->size() != look.size)
        resize(look.size);
    appRouter().go(location);
    settle(300);
    if (appRouter().location() != location && !mapKeptInPanel(location)) {
        error = QStringLiteral("went to %1 but the router is at %2").arg(location, appRouter().location());
        return false;
    }
    return true;
}

void SweepApp::switchTheme(bool dark)
{
    qputenv("MOXIL_THEME", dark ? "dark" : "light");
    QEvent change(QEvent::ThemeChange);
    QCoreApplication::sendEvent(m_window.get(), &change);
    settle(50);
}

void SweepApp::switchLanguage(const QString &languageCode)
{
    LocaleService::setLocale(languageCode);
    settle(50);
}

void SweepApp::resize(QSize size)
{
    m_window->resize(size);
    settle(100);
}

void SweepApp::settle(int minimumMs)
{
    const FakeBackend &backend = m_server->backend();
    qsizetype seen = backend.requests().size();
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer quiet;
    quiet.start();
    while (clock.elapsed() < minimumMs + settleCapMs) {
        // The server trims its record now and then, so any change of the count is activity.
        if (backend.requests().size() != seen) {
            seen = backend.requests().size();
            quiet.restart();
        }
        if (pageBusy(*m_window))
            quiet.restart();
        if (clock.elapsed() >= minimumMs && quiet.elapsed() >= quietMs)
            break;
        // A pass that took long was the app at work (a theme applied, a page rebuilt): what it queued (zero
        // timers, widgets shown later) runs only after it, so the quiet time starts again.
        QElapsedTimer pass;
        pass.start();
        QTest::qWait(10);
        if (pass.elapsed() >= longPassMs)
            quiet.restart();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QImage SweepApp::grab() const
{
    QImage image = m_window->grab().toImage();
    if (image.isNull())
        return image;
    QPainter painter(&image);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(top);
        if (!dialog || !dialog->isVisible())
            continue;
        const QImage picture = dialog->grab().toImage();
        painter.drawImage(QPoint((image.width() - picture.width()) / 2, (image.height() - picture.height()) / 2),
            picture);
    }
    return image;
}

QWidget *SweepApp::topPage() const
{
    return appRouter().topPage();
}

} // namespace moxil::test
