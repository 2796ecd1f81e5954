/*
 * Sets up each point-editing UI test against a fake backend. SetUp loads English texts and
 * switches to temporary preferences and an in-memory secure store. It then starts the FakeBackend
 * and sets the API and tile environment variables before the HttpClient and ApiDataSource are
 * built, and registers a PointsUsecase factory in the service locator. TearDown checks that
 * detached tasks have ended, then undoes these steps in reverse, resetting the backend last.
 * pointJson supplies the canned point record that the replies are built from.
 */
#pragma once

// The point creation, location picker, editor and points list against the fake backend: a REST client over
// loopback, a secure store in memory (canned replies need no sign-in), English texts, and tiles pointed at a
// closed loopback port with a disk cache of the test's own.

#include "core/di/service_locator.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "data/repositories/point_repository_impl.h"
#include "domain/usecases/points_usecase.h"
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

// Builds a full point record with the given id and name; every other field is fixed. It has a
// phone, a null website and one tag, which the editor's cost check counts as base 2 + phone + tag
// = 4.
inline json pointJson(std::int64_t id, const char *name = "Harbour Cafe")
{
    return {{"id", id},
            {"name", name},
            {"description", "Coffee by the sea"},
            {"category", "cafe"},
            {"latitude", 59.4372},
            {"longitude", 24.7453},
            {"chat_id", 11},
            {"owner_id", 1},
            {"username", "harbourcafe"},
            {"rating", 4},
            {"checkin_count", 12},
            {"emoji", "☕"},
            {"color", "#FF5722"},
            {"phone", "+372 5555 0101"},
            {"website", nullptr},
            {"working_hours", nullptr},
            {"auto_renew", true},
            {"tags", json::array({"#coffee"})},
            {"created_at", "2026-01-01T00:00:00Z"}};
}

class PointEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppLocalizations::load(QStringLiteral("en"));
        useTemporaryPreferences();
        SecureStore::setInstance(std::make_shared<MemorySecureStore>());
        backend = std::make_unique<FakeBackend>();
        // Both variables are set before any client is constructed further down in this SetUp.
        qputenv("MOXIL_API_BASE_URL", backend->baseUrl().toUtf8());
        qputenv("MOXIL_TILE_URL", "http://127.0.0.1:1/{z}/{x}/{y}.png");
        // If the temporary directory could not be created, the tile cache would have no folder, so
        // the test stops here.
        ASSERT_TRUE(tiles.isValid());
        map::TileStore::setCacheFolder(tiles.path());
        api = std::make_shared<ApiDataSource>(std::make_shared<HttpClient>());
        // Clearing first drops registrations left by an earlier test, so the factory below is the
        // only one for PointsUsecase.
        sl.clear();
        // The lambda captures the shared ApiDataSource, so every PointsUsecase the locator builds
        // goes through the same client and fake backend.
        sl.registerFactory<PointsUsecase>(
            [a = api] { return std::make_shared<PointsUsecase>(std::make_shared<PointRepositoryImpl>(a)); });
    }

    void TearDown() override
    {
        // Checked first, while the backend that any leftover task may still be waiting on still
        // exists.
        EXPECT_TRUE(moxil::test::detachedTasksEnded());
        sl.clear();
        // An empty folder clears the shared cache setting before the temporary directory is
        // removed along with the fixture.
        map::TileStore::setCacheFolder(QString());
        qunsetenv("MOXIL_TILE_URL");
        qunsetenv("MOXIL_API_BASE_URL");
        backend.reset();
    }

    std::unique_ptr<FakeBackend> backend;
    std::shared_ptr<ApiDataSource> api;
    QTemporaryDir tiles;
};

} // namespace moxil::test
