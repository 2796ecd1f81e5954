// The application as the desktop host builds it (a top-level window holding the root) on the offscreen
// platform: a preferences store that cannot be written stops the start with the start-failure dialog, the
// theme follows a system switch sent to the window as Qt sends it, and the back keys reach the router.

#include "core/db/database_paths.h"
#include "core/di/service_locator.h"
#include "core/locale/locale_service.h"
#include "core/theme/app_theme.h"
#include "presentation/app/app_entry.h"
#include "presentation/app/my_app.h"
#include "presentation/navigation/app_router.h"
#include "support/backend_test.h"
#include "support/stop_checks.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace moxil {
namespace {

using test::eventually;

class AppStart : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        ASSERT_TRUE(databases.isValid());
        setDatabasesDirectory(databases.path());
        previousTheme = qgetenv("MOXIL_THEME");
        window = std::make_unique<QWidget>();
        window->resize(600, 800);
    }

    void TearDown() override
    {
        window.reset();
        test::expectNothingOutlived(appShutdown());
        setDatabasesDirectory(QString());
        if (previousTheme.isNull())
            qunsetenv("MOXIL_THEME");
        else
            qputenv("MOXIL_THEME", previousTheme);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        BackendTest::TearDown();
    }

    // Starts the application in the window and waits for the signed-out start page.
    void start()
    {
        ASSERT_TRUE(wait(appMain(*window)));
        window->show();
        ASSERT_NE(window->findChild<MyApp *>(), nullptr);
        ASSERT_TRUE(eventually([] { return appRouter().location() == "/login"; }))
            << appRouter().location().toStdString();
    }

    QTemporaryDir databases;
    std::unique_ptr<QWidget> window;
    QByteArray previousTheme;
};

TEST_F(AppStart, APreferencesStoreThatCannotBeWrittenStopsTheStartWithTheDialog)
{
    // The store's folder cannot be made: a file stands where it would go.
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QFile blocker(config.path() + QStringLiteral("/Moxil"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());

    QString shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->objectName() == QLatin1String("startFailureDialog") && box->isVisible()) {
                shown = box->informativeText();
                box->done(QMessageBox::Close);
            }
        }
    });
    poll.start(20);
    EXPECT_FALSE(wait(appMain(*window)));
    poll.stop();
    EXPECT_TRUE(shown.contains(config.path() + QStringLiteral("/Moxil/Moxil.conf"))) << shown.toStdString();
    EXPECT_EQ(window->findChild<MyApp *>(), nullptr);
}

TEST_F(AppStart, TheThemeFollowsASystemSwitchWhileRunning)
{
    qputenv("MOXIL_THEME", "light");
    start();
    ASSERT_FALSE(AppTheme::isDark());
    QWidget *page = appRouter().topPage();
    ASSERT_NE(page, nullptr);

    for (const bool dark : { true, false }) {
        SCOPED_TRACE(dark ? "to dark" : "to light");
        qputenv("MOXIL_THEME", dark ? "dark" : "light");
        // As Qt reports a switch: to the top-level window, not to the widgets inside it.
        QEvent change(QEvent::ThemeChange);
        QCoreApplication::sendEvent(window->windowHandle(), &change);
        ASSERT_TRUE(eventually([&] { return AppTheme::isDark() == dark; }));
        const QPalette expected = dark ? AppTheme::dark().palette : AppTheme::light().palette;
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), expected.color(QPalette::Window));
        EXPECT_EQ(page->palette().color(QPalette::Window), expected.color(QPalette::Window));
    }
}

TEST_F(AppStart, BackKeysReachTheRouterThroughTheRoot)
{
    start();
    appRouter().push(QStringLiteral("/auth/register"));
    QWidget *page = appRouter().topPage();
    ASSERT_NE(page, nullptr);
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_EQ(appRouter().location(), QStringLiteral("/login"));
    appRouter().push(QStringLiteral("/auth/forgot-password"));
    QTest::mouseClick(appRouter().topPage(), Qt::BackButton);
    EXPECT_EQ(appRouter().location(), QStringLiteral("/login"));
}

} // namespace
} // namespace moxil
