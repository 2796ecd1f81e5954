/*
 * Builds a signed-in client world for each accounts page test, in an order where each piece is
 * made after what it depends on. SetUp points the REST client at a fresh fake backend and stores a
 * token the backend issued for its known account. It opens a local database in a temporary
 * directory and registers use case factories and two app-wide blocs over one shared ApiDataSource.
 * It also swaps the URL launcher for a recorder. TearDown takes all of this down in reverse
 * dependency order, after checking that no detached task is still running.
 */
#pragma once

// The account, profile, wallet and notification pages against the fake backend: the REST client signed in as
// the backend's known account (a token in a secure store in memory), the use cases in the registry, the
// app-wide wallet and notification holders over a real cache file and socket link, English texts, and the
// URL launcher replaced by a recorder.

#include "core/db/database_paths.h"
#include "core/di/provider.h"
#include "core/di/service_locator.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "data/datasources/socket/socket_data_source.h"
#include "data/local/local_database.h"
#include "data/repositories/auth_user_repository.h"
#include "data/repositories/notification_repository_impl.h"
#include "data/repositories/wallet_repository_impl.h"
#include "domain/usecases/get_profile_usecase.h"
#include "domain/usecases/notification_usecase.h"
#include "domain/usecases/wallet_usecase.h"
#include "generated/l10n/app_localizations.h"
#include "platform/url_launcher.h"
#include "presentation/bloc/notification/notification_bloc.h"
#include "presentation/bloc/wallet/wallet_bloc.h"
#include "support/fake_backend.h"
#include "support/test_stores.h"
#include "support/wait.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace moxil::test {

using nlohmann::json;

class AccountsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppLocalizations::load(QStringLiteral("en"));
        useTemporaryPreferences();
        store = std::make_shared<MemorySecureStore>();
        SecureStore::setInstance(store);
        backend = std::make_unique<FakeBackend>();
        // The base URL is set before the HttpClient below is built, so every request goes to this
        // test's backend.
        qputenv("MOXIL_API_BASE_URL", backend->baseUrl().toUtf8());
        account = backend->accountByEmail(QString::fromLatin1(FakeBackend::knownEmail));
        ASSERT_NE(account, nullptr);
        // The token the backend issued for the known account's id is stored under the key the
        // client reads for its bearer token, so requests act as that account.
        store->values.insert(QStringLiteral("jwt_token"), backend->issueToken(account->id));
        ASSERT_TRUE(dir.isValid());
        // The databases directory is set before the LocalDatabase is made, so the cache file lands
        // in the temporary directory that QTemporaryDir removes.
        setDatabasesDirectory(dir.path());
        database = std::make_shared<LocalDatabase>();
        // init() is run to completion here, so every test starts with a ready database.
        waitFor(database->init());

        sl.clear();
        api = std::make_shared<ApiDataSource>(std::make_shared<HttpClient>());
        // The socket link is built over the same ApiDataSource the use cases use, so both share
        // one client and base URL.
        socket = std::make_shared<SocketDataSource>(*api);
        sl.registerSingleton<ApiDataSource>(api, "ApiDataSource");
        // Each factory copies the shared_ptr to the api into its lambda, so every use case it
        // makes gets a new repository over that one ApiDataSource.
        sl.registerFactory<WalletUsecase>(
            [a = api] { return std::make_shared<WalletUsecase>(std::make_shared<WalletRepositoryImpl>(a)); },
            "WalletUsecase");
        sl.registerFactory<NotificationUsecase>(
            [a = api] {
                return std::make_shared<NotificationUsecase>(std::make_shared<NotificationRepositoryImpl>(a));
            },
            "NotificationUsecase");
        sl.registerFactory<GetProfileUsecase>(
            [a = api] { return std::make_shared<GetProfileUsecase>(std::make_shared<AuthUserRepository>(a)); },
            "GetProfileUsecase");
        wallet = std::make_shared<WalletBloc>(*database, sl.get<WalletUsecase>());
        notifications = std::make_shared<NotificationBloc>(sl.get<NotificationUsecase>(), *socket);
        sl.registerSingleton<WalletBloc>(wallet, "WalletBloc");
        sl.registerSingleton<NotificationBloc>(notifications, "NotificationBloc");

        launched.clear();
        // Every launch is recorded in `launched` and answered with `launcherAnswer`; a test sets
        // that to false before a launch to have it refused.
        UrlLauncher::setHandler([this](const QUrl &url) {
            launched << url;
            return launcherAnswer;
        });
    }

    void TearDown() override
    {
        // The handler is removed first, since it captures `this`.
        UrlLauncher::setHandler({});
        wallet->close();
        notifications->close();
        // The blocs are closed first, so any task they started can finish before this check.
        EXPECT_TRUE(moxil::test::detachedTasksEnded());
        sl.clear();
        wallet.reset();
        notifications.reset();
        // The socket, built from `*api`, is released before the api itself.
        socket.reset();
        api.reset();
        database.reset();
        setDatabasesDirectory(QString());
        qunsetenv("MOXIL_API_BASE_URL");
        // The backend goes last, after the environment variable that named its URL is removed.
        backend.reset();
    }

    // Runs the task to completion while still processing events, so a test can call async methods
    // as plain ones.
    template<typename T> static T waitFor(QCoro::Task<T> task) { return QCoro::waitFor(std::move(task)); }
    static void waitFor(QCoro::Task<void> task) { QCoro::waitFor(std::move(task)); }

    std::shared_ptr<MemorySecureStore> store;
    std::unique_ptr<FakeBackend> backend;
    FakeBackend::Account *account = nullptr;
    QTemporaryDir dir;
    std::shared_ptr<LocalDatabase> database;
    std::shared_ptr<ApiDataSource> api;
    std::shared_ptr<SocketDataSource> socket;
    std::shared_ptr<WalletBloc> wallet;
    std::shared_ptr<NotificationBloc> notifications;
    QList<QUrl> launched;
    // The value the recording launcher returns for every URL.
    bool launcherAnswer = true;
};

} // namespace moxil::test
