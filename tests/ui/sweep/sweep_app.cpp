#include "ui/sweep/sweep_app.h"

#include "dev_server.h"

#include "core/db/database_paths.h"
#include "core/locale/locale_service.h"
#include "core/theme/app_theme.h"
#include "platform/preferences.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/pages/map/map_page.h"
#include "support/app_harness.h"
#include "support/held_wall_clock.h"
#include "support/stop_checks.h"
#include "support/test_stores.h"
#include "ui/support/fake_location_service.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <exception>
#include <limits>

namespace moxil::test {

namespace {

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
    // The application lives across the tests of the process, so its stop is checked after the last of them: a
    // failure there fails the program's run.
    if (g_app && g_app->m_app)
        expectNothingOutlived(g_app->m_app->stop());
    g_app.reset();
}

SweepApp::SweepApp()
{
    QString error;
    m_ready = start(error) && m_app->signIn(error);
    if (!m_ready)
        m_failure = error;
}

SweepApp::~SweepApp()
{
    // The application goes before the server its requests talk to.
    m_app.reset();
    m_server.reset();
    setDatabasesDirectory(QString());
}

QWidget &SweepApp::window() const
{
    return m_app->window();
}

bool SweepApp::start(QString &error)
{
    useTestKeyring();
    static QTemporaryDir databases;
    setDatabasesDirectory(databases.path());
    m_clock = std::make_unique<HeldWallClock>();
    // A message of the demo member arriving between two pictures would tell them apart.
    qputenv("MOXIL_DEMO_PEER_INTERVAL_MS", QByteArray::number(std::numeric_limits<int>::max()));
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
    // A steady caret, and the pointer away from the window: a page built under it would show a hovered
    // control that a page moved under it by a switch does not.
    QApplication::setCursorFlashTime(0);
    QCursor::setPos(QPoint(-10000, -10000));

    m_app = std::make_unique<AppHarness>(*m_server);
    return m_app->start(SweepLook().size, error);
}

void SweepApp::settle(const char *after)
{
    QString busy;
    if (!m_app->settle(busy))
        ADD_FAILURE() << after << ": " << busy.toStdString();
}

// The desktop layout keeps the map in its right-hand panel: the map tab's location shows the map there and
// moves the column to the chats tab.
bool SweepApp::mapKeptInPanel(const QString &location) const
{
    if (location != QLatin1String("/map") || appRouter().location() != QLatin1String("/chats"))
        return false;
    for (const MapPage *map : window().findChildren<MapPage *>()) {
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
    m_app->closeDialogs();
    appRouter().go(blankLocation);
    settle("on the blank page");
    if (AppTheme::isDark() != look.dark)
        switchTheme(look.dark);
    if (LocaleService::currentLanguageCode() != look.language)
        switchLanguage(look.language);
    if (window().size() != look.size)
        resize(look.size);
    appRouter().go(location);
    QString busy;
    if (!m_app->settle(busy)) {
        error = QStringLiteral("%1 opened, but %2").arg(location, busy);
        return false;
    }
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
    QCoreApplication::sendEvent(&window(), &change);
    settle("after the theme switch");
}

void SweepApp::switchLanguage(const QString &languageCode)
{
    LocaleService::setLocale(languageCode);
    settle("after the language switch");
}

void SweepApp::resize(QSize size)
{
    window().resize(size);
    settle("after the resize");
}

QImage SweepApp::grab() const
{
    return m_app->grab();
}

QWidget *SweepApp::topPage() const
{
    return appRouter().topPage();
}

} // namespace moxil::test
