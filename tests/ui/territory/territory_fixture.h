/*
 * Builds square and chat JSON for canned replies and provides a gtest fixture. Its SetUp wires
 * global state: localizations, preferences, secure store, environment, tile cache and service
 * registry. Its TearDown first checks that detached tasks ended, then undoes that state. Tests set
 * backend replies, then create pages that resolve their use cases from the registry.
 */
#pragma once

// The chat territory screens against the fake backend: the REST client and the two territory use cases in
// the registry, a secure store in memory (the canned replies need no sign-in), English texts, and tiles
// pointed at a closed loopback port with a disk cache of the test's own.

#include "core/di/service_locator.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "data/repositories/chat_repository_impl.h"
#include "domain/usecases/get_chat_info_usecase.h"
#include "domain/usecases/manage_territory_usecase.h"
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

// Square centred on lat, lng. With vertices it is a 0.01° square whose [lat, lng] corners run
// south-west, north-west, north-east, south-east; for example, 50.505 gives latitudes 50.500 to
// 50.510. Without vertices the square has no outline.
inline json territorySquareJson(const char *id, double lat, double lng, bool withVertices = true)
{
    json s = { { "id", id }, { "latitude", lat }, { "longitude", lng } };
    if (withVertices)
        s["vertices"]
            = json::array({ json::array({ lat - 0.005, lng - 0.005 }), json::array({ lat + 0.005, lng - 0.005 }),
                json::array({ lat + 0.005, lng + 0.005 }), json::array({ lat - 0.005, lng + 0.005 }) });
    return s;
}

inline json territoryChatJson(std::int64_t id)
{
    return { { "id", id }, { "name", "Harbour" }, { "owner_id", 9 }, { "color", "#3366FF" }, { "icon", "⚓" },
        { "created_at", "2026-01-01T00:00:00Z" }, { "updated_at", "2026-01-02T00:00:00Z" } };
}

class TerritoryScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppLocalizations::load(QStringLiteral("en"));
        useTemporaryPreferences();
        SecureStore::setInstance(std::make_shared<MemorySecureStore>());
        backend = std::make_unique<FakeBackend>();
        // Set after the backend exists, since its base URL is known only then, and before any test
        // creates a page.
        qputenv("MOXIL_API_BASE_URL", backend->baseUrl().toUtf8());
        qputenv("MOXIL_TILE_URL", "http://127.0.0.1:1/{z}/{x}/{y}.png");
        ASSERT_TRUE(tiles.isValid());
        map::TileStore::setCacheFolder(tiles.path());
        // One ApiDataSource is shared, but each resolution of either use case builds a new
        // repository and use case over it.
        sl.clear();
        auto api = std::make_shared<ApiDataSource>(std::make_shared<HttpClient>());
        sl.registerFactory<GetChatInfoUsecase>(
            [api] { return std::make_shared<GetChatInfoUsecase>(std::make_shared<ChatRepositoryImpl>(api)); });
        sl.registerFactory<ManageTerritoryUsecase>(
            [api] { return std::make_shared<ManageTerritoryUsecase>(std::make_shared<ChatRepositoryImpl>(api)); });
    }

    void TearDown() override
    {
        // Checked first, while the backend and registry still exist.
        EXPECT_TRUE(moxil::test::detachedTasksEnded());
        sl.clear();
        map::TileStore::setCacheFolder(QString());
        qunsetenv("MOXIL_TILE_URL");
        qunsetenv("MOXIL_API_BASE_URL");
        backend.reset();
    }

    std::unique_ptr<FakeBackend> backend;
    QTemporaryDir tiles;
};

} // namespace moxil::test
