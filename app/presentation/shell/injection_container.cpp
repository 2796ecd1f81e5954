#include "presentation/shell/injection_container.h"

#include "core/di/service_locator.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "data/datasources/socket/socket_data_source.h"
#include "data/local/local_database.h"
#include "data/repositories/auth_user_repository.h"
#include "data/repositories/chat_repository_impl.h"
#include "data/repositories/checkin_repository_impl.h"
#include "data/repositories/map_repository_impl.h"
#include "data/repositories/message_repository_impl.h"
#include "data/repositories/notification_repository_impl.h"
#include "data/repositories/point_repository_impl.h"
#include "data/repositories/wallet_repository_impl.h"
#include "data/sync/dm_repository.h"
#include "data/sync/sync_service.h"
#include "domain/usecases/auth_usecase.h"
#include "domain/usecases/checkin_usecase.h"
#include "domain/usecases/create_chat_usecase.h"
#include "domain/usecases/get_chat_by_username_usecase.h"
#include "domain/usecases/get_chat_info_usecase.h"
#include "domain/usecases/get_chat_messages_usecase.h"
#include "domain/usecases/get_chats_usecase.h"
#include "domain/usecases/get_map_data_usecase.h"
#include "domain/usecases/get_profile_usecase.h"
#include "domain/usecases/manage_territory_usecase.h"
#include "domain/usecases/notification_usecase.h"
#include "domain/usecases/points_usecase.h"
#include "domain/usecases/send_message_usecase.h"
#include "domain/usecases/wallet_usecase.h"
#include "presentation/bloc/chat_create/chat_creation_bloc.h"
#include "presentation/bloc/chat_info/chat_info_bloc.h"
#include "presentation/bloc/chats/chats_list_bloc.h"
#include "presentation/bloc/map/map_bloc.h"
#include "presentation/bloc/map/map_camera_memory.h"
#include "presentation/bloc/notification/notification_bloc.h"
#include "presentation/bloc/profile/profile_bloc.h"
#include "presentation/bloc/wallet/wallet_bloc.h"

namespace moxil {

namespace {

// A use case over one repository, built anew at every request.
template<typename Usecase, typename Repository>
void registerUsecase(ServiceLocator &locator, const char *name)
{
    locator.registerFactory<Usecase>(
        [&locator] { return std::make_shared<Usecase>(locator.get<Repository>()); }, name);
}

// A repository over the shared REST client, built at its first request.
template<typename Interface, typename Implementation>
void registerRepository(ServiceLocator &locator, const char *name)
{
    locator.registerLazySingleton<Interface>(
        [&locator] { return std::make_shared<Implementation>(locator.get<ApiDataSource>()); }, name);
}

} // namespace

void registerServices(ServiceLocator &locator, LocalDatabase &database)
{
    ServiceLocator &sl = locator;
    // The process owns the cache; the registry only hands it out.
    sl.registerSingleton<LocalDatabase>(std::shared_ptr<LocalDatabase>(&database, [](LocalDatabase *) {}),
                                        "LocalDatabase");
    sl.registerLazySingleton<HttpClient>([] { return std::make_shared<HttpClient>(QStringLiteral("the registry (HttpClient)")); }, "HttpClient");
    sl.registerLazySingleton<ApiDataSource>(
        [&sl] { return std::make_shared<ApiDataSource>(sl.get<HttpClient>()); }, "ApiDataSource");
    sl.registerLazySingleton<SocketDataSource>(
        [&sl] { return std::make_shared<SocketDataSource>(*sl.get<ApiDataSource>()); }, "SocketDataSource");
    sl.registerLazySingleton<SyncService>(
        [&sl] {
            return std::make_shared<SyncService>(sl.get<ApiDataSource>(), *sl.get<LocalDatabase>(),
                                                 sl.get<DmRepository>(), *sl.get<SocketDataSource>());
        },
        "SyncService");
    sl.registerLazySingleton<DmRepository>(
        [&sl] {
            return std::make_shared<DmRepository>(sl.get<ApiDataSource>(), sl.get<HttpClient>(),
                                                  *sl.get<LocalDatabase>());
        },
        "DmRepository");
    // Two separate objects over the same client: the token and the cached user live in the stores.
    sl.registerLazySingleton<AuthRepository>(
        [&sl] { return std::make_shared<AuthUserRepository>(sl.get<ApiDataSource>()); }, "AuthRepository");
    sl.registerLazySingleton<UserRepository>(
        [&sl] { return std::make_shared<AuthUserRepository>(sl.get<ApiDataSource>()); }, "UserRepository");
    registerRepository<ChatRepository, ChatRepositoryImpl>(sl, "ChatRepository");
    registerRepository<MessageRepository, MessageRepositoryImpl>(sl, "MessageRepository");
    registerRepository<PointRepository, PointRepositoryImpl>(sl, "PointRepository");
    registerRepository<CheckinRepository, CheckinRepositoryImpl>(sl, "CheckinRepository");
    registerRepository<WalletRepository, WalletRepositoryImpl>(sl, "WalletRepository");
    registerRepository<MapRepository, MapRepositoryImpl>(sl, "MapRepository");
    registerRepository<NotificationRepository, NotificationRepositoryImpl>(sl, "NotificationRepository");

    registerUsecase<GetChatsUsecase, ChatRepository>(sl, "GetChatsUsecase");
    registerUsecase<GetChatMessagesUsecase, MessageRepository>(sl, "GetChatMessagesUsecase");
    registerUsecase<SendMessageUsecase, MessageRepository>(sl, "SendMessageUsecase");
    registerUsecase<CreateChatUsecase, ChatRepository>(sl, "CreateChatUsecase");
    registerUsecase<GetChatInfoUsecase, ChatRepository>(sl, "GetChatInfoUsecase");
    registerUsecase<GetChatByUsernameUsecase, ChatRepository>(sl, "GetChatByUsernameUsecase");
    registerUsecase<GetProfileUsecase, UserRepository>(sl, "GetProfileUsecase");
    registerUsecase<GetMapDataUsecase, MapRepository>(sl, "GetMapDataUsecase");
    registerUsecase<PointsUsecase, PointRepository>(sl, "PointsUsecase");
    registerUsecase<CheckinUsecase, CheckinRepository>(sl, "CheckinUsecase");
    registerUsecase<WalletUsecase, WalletRepository>(sl, "WalletUsecase");
    registerUsecase<ManageTerritoryUsecase, ChatRepository>(sl, "ManageTerritoryUsecase");
    registerUsecase<AuthUsecase, AuthRepository>(sl, "AuthUsecase");
    registerUsecase<NotificationUsecase, NotificationRepository>(sl, "NotificationUsecase");

    // The per-page state holders of the chats list, chat creation, chat info, map and profile are registered
    // here by the screens that own them. The two app-wide holders live as long as the process.
    sl.registerLazySingleton<NotificationBloc>(
        [&sl] { return std::make_shared<NotificationBloc>(sl.get<NotificationUsecase>(), *sl.get<SocketDataSource>()); },
        "NotificationBloc");
    sl.registerLazySingleton<WalletBloc>(
        [&sl] { return std::make_shared<WalletBloc>(*sl.get<LocalDatabase>(), sl.get<WalletUsecase>()); },
        "WalletBloc");
    // One profile holder per profile, editor or reputation page: closed with the page.
    sl.registerFactory<ProfileBloc>([&sl] { return std::make_shared<ProfileBloc>(sl.get<GetProfileUsecase>()); },
                                    "ProfileBloc");
    // One map holder per map page: the page closes it when it goes away.
    sl.registerFactory<MapBloc>(
        [&sl] { return std::make_shared<MapBloc>(sl.get<GetMapDataUsecase>(), *sl.get<LocalDatabase>()); }, "MapBloc");
    // One chat info holder per chat screen or chat info page.
    sl.registerFactory<ChatInfoBloc>(
        [&sl] {
            return std::make_shared<ChatInfoBloc>(sl.get<GetChatInfoUsecase>(), sl.get<GetChatByUsernameUsecase>(),
                                                  *sl.get<LocalDatabase>());
        },
        "ChatInfoBloc");
    // One chat creation holder per chat creation page.
    sl.registerFactory<ChatCreationBloc>(
        [&sl] {
            return std::make_shared<ChatCreationBloc>(
                sl.get<CreateChatUsecase>(), sl.get<WalletRepository>(), sl.get<LocalDatabase>().get());
        },
        "ChatCreationBloc");
    // One chats list holder per chats list page.
    sl.registerFactory<ChatsListBloc>(
        [&sl] { return std::make_shared<ChatsListBloc>(*sl.get<LocalDatabase>(), *sl.get<SyncService>()); },
        "ChatsListBloc");
    // Where the map was left, for the map pages built while the process runs.
    sl.registerSingleton<MapCameraMemory>(std::make_shared<MapCameraMemory>(), "MapCameraMemory");
}

QCoro::Task<void> initServiceLocator()
{
    LocalDatabase &database = LocalDatabase::instance();
    co_await database.init();
    registerServices(sl, database);
}

} // namespace moxil
