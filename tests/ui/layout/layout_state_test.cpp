// The main layout against the real state holders it follows: the e-mail banner with the signed-in state, the
// unread badge with the notification state, over the REST client and the fake backend.

#include "core/di/provider.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/socket/socket_data_source.h"
#include "data/repositories/auth_user_repository.h"
#include "data/repositories/notification_repository_impl.h"
#include "domain/usecases/auth_usecase.h"
#include "domain/usecases/notification_usecase.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "presentation/bloc/notification/notification_bloc.h"
#include "presentation/navigation/app_router.h"
#include "presentation/shell/main_layout.h"
#include "presentation/shell/navigation_bars.h"
#include "presentation/widgets/email_verification_banner.h"
#include "support/backend_test.h"
#include "ui/support/auth_services.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace moxil;

namespace {

// Only the id, the e-mail and the verified flag are set.
User userWith(bool emailVerified)
{
    User user;
    user.id = 1;
    user.email = QStringLiteral("alice@example.com");
    user.emailVerified = emailVerified;
    return user;
}

TEST(EmailVerificationBanner, ShowsOnlyForASignedInUserWithAnUnconfirmedAddress)
{
    AppLocalizations::load(QStringLiteral("en"));
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    auto *banner = new EmailVerificationBanner();
    column->addWidget(banner);
    // The stretch keeps the banner from filling the column, so its height is its own: 0 when
    // hidden.
    column->addStretch();
    host.resize(400, 300);
    host.show();

    struct Case {
        const char *name;
        AuthState state;
        bool shown;
    };
    // The cases share one banner and run in order, so each starts from the previous state.
    // "unconfirmed again" checks that the banner returns after being hidden.
    const Case cases[] = {
        {"initial", AuthInitial{}, false},
        {"unconfirmed", Authenticated{userWith(false)}, true},
        {"loading", AuthLoading{}, false},
        {"confirmed", Authenticated{userWith(true)}, false},
        {"unconfirmed again", Authenticated{userWith(false)}, true},
        {"signed out", AuthNotAuthenticated{}, false},
        {"error", AuthError{QStringLiteral("offline")}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        banner->setAuthState(c.state);
        // Lets the layout apply the banner's size change before its height is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(banner->isShowingBanner(), c.shown);
        if (c.shown)
            EXPECT_GT(banner->height(), 0);
        else
            EXPECT_EQ(banner->height(), 0) << "takes no space";
    }
    // Put back in the unconfirmed state so the label and link checked below are the ones shown.
    banner->setAuthState(Authenticated{userWith(false)});
    EXPECT_EQ(banner->findChild<QLabel *>(QStringLiteral("emailVerificationBannerText"))->text(),
              AppLocalizations::of().emailNotVerifiedBanner());
    auto *link = banner->findChild<QPushButton *>(QStringLiteral("emailVerificationBannerLink"));
    EXPECT_EQ(link->text(), AppLocalizations::of().confirmEmail());

    // The route is set first, so the link's navigation appears as a change of location.
    appRouter().go(QStringLiteral("/chats"));
    QSignalSpy locations(&appRouter(), &AppRouter::locationChanged);
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_GE(locations.size(), 1);
    EXPECT_EQ(locations.first().first().toString(), QStringLiteral("/profile/account"));
}

class LayoutStateTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // Fills api, socket and authBloc for the fake backend.
        test::makeAuthServices(api, socket, authBloc);
        // The notification bloc uses the same API client and socket as the auth services.
        notificationBloc = std::make_unique<NotificationBloc>(
            std::make_shared<NotificationUsecase>(std::make_shared<NotificationRepositoryImpl>(api)), *socket);
    }

    void TearDown() override
    {
        // The widgets that were given the blocs are destroyed first, then the blocs are closed.
        // The test checks that no detached task is still running before the blocs and the socket
        // are destroyed.
        host.reset();
        authBloc->close();
        notificationBloc->close();
        EXPECT_TRUE(moxil::test::detachedTasksEnded());
        notificationBloc.reset();
        authBloc.reset();
        socket.reset();
        BackendTest::TearDown();
    }

    // The root's arrangement: the holders provided on a host, the layout placed inside it.
    MainLayout *showLayout(int width)
    {
        host = std::make_unique<QWidget>();
        // The blocs are registered on the host, so the layout placed inside it can find them.
        provide<AuthBloc>(host.get(), authBloc.get());
        provide<NotificationBloc>(host.get(), notificationBloc.get());
        auto *layout = new MainLayout(new QWidget(), 2, nullptr);
        auto *column = new QVBoxLayout(host.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(layout);
        host->resize(width, 700);
        host->show();
        QCoreApplication::processEvents();
        return layout;
    }

    QString bellBadge(NavigationBar *bar) const
    {
        // The badge is read from the bar item named navNotifications, which must exist in both
        // bars.
        return bar->findChild<NavigationBarItem *>(QStringLiteral("navNotifications"))->badgeText();
    }

    std::shared_ptr<ApiDataSource> api;
    std::unique_ptr<SocketDataSource> socket;
    std::unique_ptr<AuthBloc> authBloc;
    std::unique_ptr<NotificationBloc> notificationBloc;
    std::unique_ptr<QWidget> host;
};

TEST_F(LayoutStateTest, BannerFollowsTheSignedInUser)
{
    MainLayout *layout = showLayout(1000);
    auto *banner = layout->findChild<EmailVerificationBanner *>();
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->isShowingBanner());

    // Logs in with the fake backend's known account.
    authBloc->add(LoginRequested{QString::fromLatin1(test::FakeBackend::knownEmail),
                                 QString::fromLatin1(test::FakeBackend::knownPassword)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return authBloc->is<Authenticated>(); }, 10000));
    // The known account starts unverified, so the banner should appear.
    ASSERT_FALSE(std::get<Authenticated>(authBloc->state()).user.emailVerified);
    EXPECT_TRUE(banner->isShowingBanner());
    EXPECT_GT(banner->height(), 0);

    // Confirmed on the server: the next refresh of the user hides the banner.
    backend->accountByEmail(QString::fromLatin1(test::FakeBackend::knownEmail))->user["email_verified"] = true;
    authBloc->add(RefreshUserEvent{});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !banner->isShowingBanner(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(banner->height(), 0);
}

TEST_F(LayoutStateTest, BadgeShowsTheLoadedUnreadCount)
{
    MainLayout *layout = showLayout(1000);
    EXPECT_EQ(layout->unreadCount(), 0);
    // Stores a token issued for the known account before any unread-count request is made.
    storeToken(backend->issueToken(backend->accountByEmail(QString::fromLatin1(test::FakeBackend::knownEmail))->id));

    struct Case {
        int count;
        QString badge;
    };
    // A count of 150 is shown as "99+", 7 as "7", and 0 as an empty badge.
    for (const Case &c : {Case{150, QStringLiteral("99+")}, Case{7, QStringLiteral("7")}, Case{0, QString()}}) {
        SCOPED_TRACE(c.count);
        // Each case scripts its own reply before the refresh asks for the count.
        backend->reply("GET", QStringLiteral("/notifications/unread-count"), 200,
                       nlohmann::json{{"data", {{"count", c.count}}}});
        // A new spy each round waits for the state change caused by this round's refresh.
        QSignalSpy states(notificationBloc.get(), &BlocBase::stateChanged);
        notificationBloc->add(RefreshUnreadCountEvent{});
        ASSERT_TRUE(states.wait(10000));
        EXPECT_EQ(layout->unreadCount(), c.count);
        // The desktop bar and the bottom bar must show the same badge.
        EXPECT_EQ(bellBadge(layout->desktopNavBar()), c.badge);
        EXPECT_EQ(bellBadge(layout->bottomNavBar()), c.badge);
    }
}

} // namespace
