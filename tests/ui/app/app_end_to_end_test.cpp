// The application as the desktop host builds it (offscreen, in this process) against the fake backend: the
// start sequence, the guard sending a signed-out user to the sign-in screen, signing in through that screen,
// and the main layout that follows.

#include "core/db/database_paths.h"
#include "core/di/service_locator.h"
#include "data/local/local_database.h"
#include "presentation/app/app_entry.h"
#include "presentation/app/my_app.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "presentation/navigation/app_router.h"
#include "presentation/shell/main_layout.h"
#include "support/backend_test.h"
#include "support/stop_checks.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace moxil {
namespace {

using test::eventually;

class AppEndToEnd : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        ASSERT_TRUE(databases.isValid());
        setDatabasesDirectory(databases.path());
    }
    void TearDown() override
    {
        // The test's window is gone; the services go while the application object and the backend exist.
        test::expectNothingOutlived(appShutdown());
        setDatabasesDirectory(QString());
        BackendTest::TearDown();
    }

    QTemporaryDir databases;
};

TEST_F(AppEndToEnd, SignsInThroughTheSignInScreenAndReachesTheMainLayout)
{
    QWidget window;
    window.resize(1280, 720);
    ASSERT_TRUE(wait(appMain(window)));
    window.show();

    // The cache is open at its current schema before anything was registered.
    EXPECT_TRUE(sl.get<LocalDatabase>()->isOpen());
    auto *root = window.findChild<MyApp *>();
    ASSERT_NE(root, nullptr);

    // Nobody is signed in: the guarded start page hands over to the sign-in screen.
    ASSERT_TRUE(eventually([] { return appRouter().location() == "/login"; })) << appRouter().location().toStdString();
    auto *email = window.findChild<QLineEdit *>("emailField");
    auto *password = window.findChild<QLineEdit *>("passwordField");
    auto *signIn = window.findChild<QPushButton *>("signInButton");
    ASSERT_TRUE(email && password && signIn);
    ASSERT_TRUE(eventually([&] { return email->isVisible(); }));

    QTest::keyClicks(email, test::FakeBackend::knownEmail);
    QTest::keyClicks(password, test::FakeBackend::knownPassword);
    QTest::mouseClick(signIn, Qt::LeftButton);

    ASSERT_TRUE(eventually([] { return appRouter().location() == "/chats"; }))
        << appRouter().location().toStdString();
    ASSERT_TRUE(std::holds_alternative<Authenticated>(root->authBloc().state()));
    MainLayout *layout = nullptr;
    ASSERT_TRUE(eventually([&] {
        layout = window.findChild<MainLayout *>();
        return layout && layout->isVisible();
    }));
    EXPECT_TRUE(layout->isDesktopLayout()) << "1280 pixels is a wide window";
    EXPECT_EQ(layout->selectedIndex(), 0);

    // The sign-in went over the wire with the typed credentials.
    const auto logins = backend->requestsTo("POST", "/auth/login");
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins.first().body.value("email", ""), test::FakeBackend::knownEmail);
}

} // namespace
} // namespace moxil
