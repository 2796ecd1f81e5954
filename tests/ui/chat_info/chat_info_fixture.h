/*
 * Builds the shared world for chat info tests and undoes it in reverse. Environment variables
 * point the API client and tiles at test addresses, temporary folders receive tile and database
 * files, and a fresh locator holds the API source, the initialized database and factories for the
 * two chat look-ups. The JSON helpers shape the replies that tests register on the fake backend
 * before building the code under test from the locator.
 */
#pragma once

// The chat information screens and their holder against the fake backend: the REST client, the two chat
// look-ups and a real cache file in the registry, an in-memory secure store (canned replies need no sign-in),
// English texts, and tiles pointed at a closed loopback port.

#include "core/db/database_paths.h"
#include "core/di/service_locator.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "data/local/local_database.h"
#include "data/repositories/chat_repository_impl.h"
#include "domain/usecases/get_chat_by_username_usecase.h"
#include "domain/usecases/get_chat_info_usecase.h"
#include "generated/l10n/app_localizations.h"
#include "map/tile_store.h"
#include "support/fake_backend.h"
#include "support/test_stores.h"
#include "support/wait.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace moxil::test {

using nlohmann::json;

// A chat as the backend sends it.
inline json infoChatJson(std::int64_t id, const char *name = "Old Town")
{
    // Only id and name vary. The username is always "oldtown", whatever the id.
    return { { "id", id }, { "name", name }, { "owner_id", 1 }, { "color", "#4ECDC4" }, { "icon", "🏰" }, { "level", 2 },
        { "type", 0 }, { "member_count", 5 }, { "username", "oldtown" }, { "description", "Coffee and keys" },
        { "message_ttl_days", 30 }, { "notifications_enabled", true }, { "created_at", "2026-01-01T00:00:00Z" },
        { "updated_at", "2026-01-02T00:00:00Z" } };
}

// manage sets the three management rights together. Writing is always allowed and joining never.
inline json actionsJson(const char *role, bool manage = false)
{
    return { { "role", role }, { "can_write", true }, { "can_join", false }, { "user_id", 1 },
        { "can_manage_territory", manage }, { "can_manage_roles", manage }, { "can_manage_banned", manage } };
}

// Wraps chat and actions under "data", the shape the GET replies use.
inline json chatReply(const json &chat, const json &actions)
{
    return { { "data", { { "chat", chat }, { "actions", actions } } } };
}

class ChatInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppLocalizations::load(QStringLiteral("en"));
        useTemporaryPreferences();
        SecureStore::setInstance(std::make_shared<MemorySecureStore>());
        backend = std::make_unique<FakeBackend>();
        // Set before any HTTP client is built in this setup.
        qputenv("MOXIL_API_BASE_URL", backend->baseUrl().toUtf8());
        qputenv("MOXIL_TILE_URL", "http://127.0.0.1:1/{z}/{x}/{y}.png");
        ASSERT_TRUE(tiles.isValid());
        ASSERT_TRUE(databases.isValid());
        map::TileStore::setCacheFolder(tiles.path());
        setDatabasesDirectory(databases.path());
        database = std::make_shared<LocalDatabase>();
        awaitTask(database->init());
        // Cleared before registering, so nothing from an earlier test remains.
        sl.clear();
        api = std::make_shared<ApiDataSource>(std::make_shared<HttpClient>());
        // A local copy lets the factories capture the shared pointer by value instead of this.
        // Each resolve builds a new use case and repository.
        auto api = this->api;
        sl.registerSingleton<ApiDataSource>(api);
        sl.registerSingleton<LocalDatabase>(database);
        sl.registerFactory<GetChatInfoUsecase>(
            [api] { return std::make_shared<GetChatInfoUsecase>(std::make_shared<ChatRepositoryImpl>(api)); });
        sl.registerFactory<GetChatByUsernameUsecase>(
            [api] { return std::make_shared<GetChatByUsernameUsecase>(std::make_shared<ChatRepositoryImpl>(api)); });
    }

    void TearDown() override
    {
        // Checked first, while the registry, database and backend still exist.
        EXPECT_TRUE(moxil::test::detachedTasksEnded());
        sl.clear();
        database.reset();
        setDatabasesDirectory(QString());
        map::TileStore::setCacheFolder(QString());
        qunsetenv("MOXIL_TILE_URL");
        qunsetenv("MOXIL_API_BASE_URL");
        backend.reset();
    }

    std::unique_ptr<FakeBackend> backend;
    std::shared_ptr<ApiDataSource> api;
    std::shared_ptr<LocalDatabase> database;
    QTemporaryDir tiles;
    QTemporaryDir databases;
};

} // namespace moxil::test
