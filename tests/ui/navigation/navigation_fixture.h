#pragma once

// A router over the real route table, placed in a window whose root provides a real AuthBloc (REST client
// over the fake backend, the real keyring). Sign-out clean-up steps do nothing here: the cache and the
// end-to-end store are not under test.

#include "core/di/provider.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/socket/socket_data_source.h"
#include "data/repositories/auth_user_repository.h"
#include "domain/usecases/auth_usecase.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "presentation/navigation/app_router.h"
#include "presentation/shell/route_table.h"
#include "presentation/shell/shell.h"
#include "support/backend_test.h"
#include "ui/bloc/log_capture.h" // QString printing
#include "ui/support/auth_services.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace moxil::test {

class NavigationFixture : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        makeAuthServices(api, socket, bloc);
        AuthCleanup cleanup;
        cleanup.clearLocalDatabase = []() -> QCoro::Task<void> { co_return; };
        cleanup.wipeSignalStore = []() -> QCoro::Task<void> { co_return; };
        cleanup.revokeSession = [](QString) -> QCoro::Task<void> { co_return; };
        bloc->setCleanup(std::move(cleanup));

        root = std::make_unique<QWidget>();
        root->setObjectName(QStringLiteral("root"));
        provide<AuthBloc>(root.get(), bloc.get());
        auto *layout = new QVBoxLayout(root.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root->resize(600, 700); // narrow: the floating button is shown
        router = std::make_unique<AppRouter>(routeTable(), buildShell);
    }

    void TearDown() override
    {
        router.reset(); // takes its navigator with it
        root.reset();
        bloc->close();
        EXPECT_TRUE(moxil::test::detachedTasksEnded());
        bloc.reset();
        socket.reset();
        BackendTest::TearDown();
    }

    // Puts the navigator into the window; `show` lets guards see the screen (and schedule their redirect,
    // which runs once events are processed).
    QWidget *place(bool show = true)
    {
        QWidget *navigator = router->rootNavigator();
        root->layout()->addWidget(navigator);
        if (show)
            root->show();
        return navigator;
    }

    void signIn()
    {
        bloc->add(LoginRequested{QString::fromLatin1(FakeBackend::knownEmail),
                                 QString::fromLatin1(FakeBackend::knownPassword)});
        ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->is<Authenticated>(); }, 10000));
    }

    // The page a stack entry shows: the class of the widget under guard and shell.
    static QString pageName(QWidget *page)
    {
        if (!page)
            return QStringLiteral("<none>");
        const QStringList known = {QStringLiteral("NotFoundPage"), QStringLiteral("LoginScreen"),
                                   QStringLiteral("RegisterScreen"), QStringLiteral("ForgotPasswordScreen"),
                                   QStringLiteral("ChatMapPage"), QStringLiteral("MapPage"),
                                   QStringLiteral("CheckinScreen"), QStringLiteral("ChatCreateScreen"),
                                   QStringLiteral("ChatsListPage"), QStringLiteral("InvitePage"),
                                   QStringLiteral("StartDirectChatPage"),
                                   QStringLiteral("PointDetailsScreen"), QStringLiteral("PointsListScreen"),
                                   QStringLiteral("PointCreateMapPage"), QStringLiteral("ChatScreen"),
                                   QStringLiteral("UserProfilePage"), QStringLiteral("WalletScreen"),
                                   QStringLiteral("NotificationsPage"), QStringLiteral("ProfilePage"),
                                   QStringLiteral("EditProfilePage"), QStringLiteral("ReputationPage"),
                                   QStringLiteral("SecuritySettingsPage"), QStringLiteral("AccountSettingsPage"),
                                   QStringLiteral("PrivacySettingsPage"), QStringLiteral("NotificationsSettingsPage"),
                                   QStringLiteral("BlockedContactsPage"),
                                   QStringLiteral("ChatModerationPage"), QStringLiteral("EditChatPage"),
                                   QStringLiteral("ChatInfoScreen")};
        for (QWidget *child : page->findChildren<QWidget *>()) {
            const QString name = QString::fromLatin1(child->metaObject()->className()).section(QLatin1String("::"), -1);
            if (known.contains(name))
                return name;
        }
        return QStringLiteral("<unknown>");
    }

    // The pages bottom to top; a guarded page that was never on screen is not built yet and shows as its
    // route's name in brackets.
    QStringList stackNames() const
    {
        QStringList names;
        const QList<QWidget *> pages = router->pages();
        const QList<RouteMatch> matches = router->matches();
        for (qsizetype i = 0; i < pages.size(); ++i) {
            QString name = pageName(pages.at(i));
            if (name == QLatin1String("<unknown>"))
                name = QLatin1Char('(') + matches.at(i).name + QLatin1Char(')');
            names << name;
        }
        return names;
    }

    std::shared_ptr<ApiDataSource> api;
    std::unique_ptr<SocketDataSource> socket;
    std::unique_ptr<AuthBloc> bloc;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<AppRouter> router;
};

} // namespace moxil::test
