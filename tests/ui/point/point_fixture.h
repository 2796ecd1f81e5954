/*
 * A googletest base fixture, plus builders for the JSON the fake backend returns for points,
 * events and the viewer. SetUp must run before a test builds anything. It sets the environment
 * before the HTTP client is made, installs the in-memory store and the fake location service as
 * process-wide instances, and creates api last. TearDown first expects every detached task to have
 * ended, then undoes those globals before the backend goes. Tests register replies with servePoint
 * or backend->reply before building a page or bloc, so its first loads are answered.
 */
#pragma once

// The point screens against the fake backend: a secure store in memory, English texts, tiles pointed at a
// closed port with a cache of the test's own, a fixed location service, and canned point, user and event
// replies built from small JSON helpers.

#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "generated/l10n/app_localizations.h"
#include "map/tile_store.h"
#include "platform/location_service.h"
#include "support/fake_backend.h"
#include "support/test_stores.h"
#include "support/wait.h"
#include "ui/support/fake_location_service.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace moxil::test {

using nlohmann::json;

// Only id and owner vary. The other fields fix values that tests assert on, e.g. rating 4 and
// checkin_count 0 shown as "4.0 · 0 check-ins", monthly_cost 2 in the renew label, and
// favorites_count 3 with is_favorited false.
inline json pointJson(std::int64_t id, std::int64_t ownerId)
{
    return { { "id", id }, { "name", "Harbour Café" }, { "description", "Coffee by the sea" }, { "latitude", 59.4372 },
        { "longitude", 24.7453 }, { "chat_id", 11 }, { "owner_id", ownerId }, { "username", "harbourcafe" },
        { "rating", 4 }, { "checkin_count", 0 }, { "contacts", json::array() },
        { "created_at", "2026-01-01T10:00:00Z" }, { "placed_at", "2026-01-01T10:00:00Z" },
        { "expires_at", "2026-02-01T10:00:00Z" }, { "emoji", "☕" }, { "color", "#FF5722" }, { "monthly_cost", 2 },
        { "status", "active" }, { "tags", json::array({ "#Coffee" }) }, { "is_favorited", false },
        { "favorites_count", 3 },
        { "chat", { { "name", "Old Town" }, { "icon", "⚓" }, { "color", "#3366FF" }, { "username", "oldtown" } } } };
}

// The defaults make the viewer a chat member who has not yet taken part; the status decides which
// card actions appear.
inline json eventJson(std::int64_t id, const char *status, bool member = true, bool participated = false,
    std::int64_t count = 1, std::int64_t max = 10, std::int64_t reward = 5)
{
    return { { "id", id }, { "title", "Free coffee" }, { "description", "Show the code" }, { "point_id", 5 },
        { "creator_id", 7 }, { "reward_per_participant", reward }, { "max_participants", max }, { "bank_balance", 40 },
        { "participants_count", count }, { "participants", json::array() }, { "created_at", "2026-01-01T10:00:00Z" },
        { "starts_at", "2026-01-02T10:00:00Z" }, { "ends_at", "2026-01-02T12:00:00Z" }, { "status", status },
        { "is_chat_member", member }, { "has_participated", participated } };
}

// Unlike pointJson, the result already carries the data envelope, ready to pass straight to reply.
inline json userJson(std::int64_t id)
{
    return { { "data",
        { { "id", id }, { "email", "viewer@example.com" }, { "name", "Viewer" },
            { "created_at", "2026-01-01T00:00:00Z" }, { "updated_at", "2026-01-01T00:00:00Z" } } } };
}

class PointScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppLocalizations::load(QStringLiteral("en"));
        useTemporaryPreferences();
        SecureStore::setInstance(std::make_shared<MemorySecureStore>());
        backend = std::make_unique<FakeBackend>();
        // Set before the HttpClient at the end of SetUp is built.
        qputenv("MOXIL_API_BASE_URL", backend->baseUrl().toUtf8());
        qputenv("MOXIL_TILE_URL", "http://127.0.0.1:1/{z}/{x}/{y}.png");
        // The temporary folder must exist before it becomes the tile cache; a failed ASSERT here
        // ends SetUp early.
        ASSERT_TRUE(tiles.isValid());
        map::TileStore::setCacheFolder(tiles.path());
        location = std::make_shared<FakeLocationService>();
        // The device sits exactly on pointJson's coordinates, so a check-in is in range unless a
        // test moves it.
        location->position = DevicePosition { 59.4372, 24.7453 };
        LocationService::setInstance(location);
        api = std::make_shared<ApiDataSource>(std::make_shared<HttpClient>());
    }

    void TearDown() override
    {
        // Checked first, before the globals below are cleared.
        EXPECT_TRUE(moxil::test::detachedTasksEnded());
        LocationService::setInstance(nullptr);
        map::TileStore::setCacheFolder(QString());
        qunsetenv("MOXIL_TILE_URL");
        qunsetenv("MOXIL_API_BASE_URL");
        backend.reset();
    }

    // The point 5 owned by user `ownerId`, seen by user `viewerId`, with `events`.
    void servePoint(std::int64_t ownerId, std::int64_t viewerId, const json &events = json::array())
    {
        // When ownerId equals viewerId the viewer is the point's owner; otherwise the viewer is
        // another user.
        backend->reply("GET", QStringLiteral("/points/5"), 200, { { "data", pointJson(5, ownerId) } });
        backend->reply("GET", QStringLiteral("/users/me"), 200, userJson(viewerId));
        backend->reply("GET", QStringLiteral("/events/point/5"), 200, { { "data", events } });
    }

    std::unique_ptr<FakeBackend> backend;
    std::shared_ptr<ApiDataSource> api;
    std::shared_ptr<FakeLocationService> location;
    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir tiles;
};

} // namespace moxil::test
