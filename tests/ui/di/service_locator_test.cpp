/*
 * These tests cover the service locator's three kinds of registration: an eager singleton returns
 * the instance it was given, a lazy singleton is built on first request and then shared, and a
 * factory builds anew on each request. Registering a type twice, or asking for an unregistered
 * one, throws StateError, and the locator records the names in the order they were registered. The
 * fixture then runs the program's full registration over a LocalDatabase in a temporary folder and
 * checks the order, the kinds and the sharing. The last test checks that the global start-up opens
 * the cache file before registering anything, then clears the global locator.
 */
#include "core/db/database_paths.h"
#include "core/di/service_locator.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/local/local_database.h"
#include "data/sync/sync_service.h"
#include "domain/repositories/auth_repository.h"
#include "domain/repositories/user_repository.h"
#include "domain/usecases/get_profile_usecase.h"
#include "presentation/bloc/chat_create/chat_creation_bloc.h"
#include "presentation/bloc/chat_info/chat_info_bloc.h"
#include "presentation/bloc/chats/chats_list_bloc.h"
#include "presentation/bloc/map/map_bloc.h"
#include "presentation/bloc/map/map_camera_memory.h"
#include "presentation/bloc/notification/notification_bloc.h"
#include "presentation/bloc/profile/profile_bloc.h"
#include "presentation/shell/injection_container.h"
#include "support/wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace moxil {
namespace {

// The static counter shows exactly when the lazy singleton gets built.
struct Counted {
    static inline int built = 0;
    Counted() { ++built; }
};

TEST(ServiceLocator, KindsDecideWhatARequestReturns)
{
    ServiceLocator locator;
    // The counter is static and survives between tests, so it is reset here.
    Counted::built = 0;
    auto eager = std::make_shared<int>(7);
    locator.registerSingleton<int>(eager, "int");
    locator.registerLazySingleton<Counted>([] { return std::make_shared<Counted>(); }, "Counted");
    locator.registerFactory<QString>([] { return std::make_shared<QString>("made"); }, "QString");

    EXPECT_EQ(locator.get<int>(), eager);
    EXPECT_EQ(Counted::built, 0) << "a lazy singleton is built at its first request";
    EXPECT_EQ(locator.get<Counted>(), locator.get<Counted>());
    EXPECT_EQ(Counted::built, 1);
    EXPECT_NE(locator.get<QString>(), locator.get<QString>()) << "a factory makes a new instance each time";

    // Registering int a second time throws, even as a different kind; because it fails, "int"
    // appears only once in the order below.
    EXPECT_THROW(locator.registerFactory<int>([] { return std::make_shared<int>(1); }), StateError);
    EXPECT_THROW(locator.get<double>(), StateError);
    EXPECT_EQ(locator.registrationOrder(), QStringList({"int", "Counted", "QString"}));
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory is set before init, so the database file is created in the temporary
        // folder.
        ASSERT_TRUE(folder.isValid());
        setDatabasesDirectory(folder.path());
        // Registration starts only after the database has finished opening.
        test::awaitTask(database.init());
        registerServices(locator, database);
    }
    void TearDown() override { setDatabasesDirectory(QString()); }

    // Members are destroyed in reverse order, so the locator and then the database go before the
    // temporary folder is removed.
    QTemporaryDir folder;
    LocalDatabase database;
    ServiceLocator locator;
};

TEST_F(RegistryTest, RegistersEveryServiceInDependencyOrderWithItsKind)
{
    const QStringList expected = {
        "LocalDatabase", "HttpClient", "ApiDataSource", "SocketDataSource", "SyncService", "DmRepository",
        "AuthRepository", "UserRepository", "ChatRepository", "MessageRepository", "PointRepository",
        "CheckinRepository", "WalletRepository", "MapRepository", "NotificationRepository", "GetChatsUsecase",
        "GetChatMessagesUsecase", "SendMessageUsecase", "CreateChatUsecase", "GetChatInfoUsecase",
        "GetChatByUsernameUsecase", "GetProfileUsecase", "GetMapDataUsecase", "PointsUsecase", "CheckinUsecase",
        "WalletUsecase", "ManageTerritoryUsecase", "AuthUsecase", "NotificationUsecase", "NotificationBloc",
        "WalletBloc", "ProfileBloc", "MapBloc", "ChatInfoBloc", "ChatCreationBloc", "ChatsListBloc", "MapCameraMemory"};
    // The names appear in the order registerServices registered them, with each dependency before
    // its users.
    EXPECT_EQ(locator.registrationOrder(), expected);

    using Kind = ServiceLocator::Kind;
    EXPECT_EQ(locator.kindOf<LocalDatabase>(), Kind::EagerSingleton);
    EXPECT_EQ(locator.kindOf<SyncService>(), Kind::LazySingleton);
    EXPECT_EQ(locator.kindOf<NotificationBloc>(), Kind::LazySingleton);
    EXPECT_EQ(locator.kindOf<GetProfileUsecase>(), Kind::Factory);
    EXPECT_EQ(locator.kindOf<MapBloc>(), Kind::Factory);
    // Holders that belong to one page are made per page.
    EXPECT_EQ(locator.kindOf<ProfileBloc>(), Kind::Factory);
    EXPECT_EQ(locator.kindOf<ChatInfoBloc>(), Kind::Factory);
    EXPECT_EQ(locator.kindOf<ChatCreationBloc>(), Kind::Factory);
    EXPECT_EQ(locator.kindOf<ChatsListBloc>(), Kind::Factory);
    EXPECT_EQ(locator.kindOf<MapCameraMemory>(), Kind::EagerSingleton); // kept while the process runs
    // The eager singleton is the fixture's own database object, the same address that was passed
    // in.
    EXPECT_EQ(locator.get<LocalDatabase>().get(), &database);
}

TEST_F(RegistryTest, SingletonsAreSharedAndFactoriesAreNew)
{
    EXPECT_EQ(locator.get<SyncService>(), locator.get<SyncService>());
    EXPECT_EQ(locator.get<NotificationBloc>(), locator.get<NotificationBloc>());
    EXPECT_NE(locator.get<GetProfileUsecase>(), locator.get<GetProfileUsecase>());
    EXPECT_NE(locator.get<MapBloc>(), locator.get<MapBloc>()) << "one map holder per page";

    // Two separate account repositories over one REST client.
    auto auth = locator.get<AuthRepository>();
    auto user = locator.get<UserRepository>();
    // The two repositories have different types, so they are compared as plain addresses.
    EXPECT_NE(static_cast<const void *>(auth.get()), static_cast<const void *>(user.get()));
}

TEST(RegistryStart, OpensTheCacheBeforeRegisteringAnything)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    setDatabasesDirectory(folder.path());
    // The cache file does not exist yet, so its presence afterwards comes from start-up.
    ASSERT_FALSE(QFile::exists(folder.filePath(LocalDatabase::fileName())));

    test::awaitTask(initServiceLocator());

    EXPECT_TRUE(QFile::exists(folder.filePath(LocalDatabase::fileName())));
    EXPECT_TRUE(sl.get<LocalDatabase>()->isOpen());
    // The database is registered first.
    EXPECT_EQ(sl.registrationOrder().first(), "LocalDatabase");
    sl.clear(); // the cache's worker thread ends with the test, not after the application object
    setDatabasesDirectory(QString());
}

} // namespace
} // namespace moxil
