/*
 * Builds a map test environment in SetUp in this order: base backend fixture, English texts, tile
 * address, a temporary database directory, an initialised local database, a cleared service
 * locator filled from that database, and the fake location service. It finishes by storing a token
 * for the backend's known account when that account exists. TearDown undoes these steps roughly in
 * reverse and checks that no detached task outlives the test. squareJson and chatJson build
 * backend-shaped map data, and barText and l10n let tests compare the transient bar with the
 * localized texts.
 */
#pragma once

// Map screens against the fake backend: the real registry (REST client, use cases, MapBloc over a real
// cache file), a fake location service, English texts, and tiles pointed at a closed loopback port so no
// test reaches the internet.

#include "core/db/database_paths.h"
#include "core/di/service_locator.h"
#include "data/local/local_database.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/shell/injection_container.h"
#include "presentation/widgets/transient_bar.h"
#include "support/backend_test.h"
#include "ui/support/fake_location_service.h"

#include <QLabel>
#include <QTemporaryDir>

#include <memory>

namespace moxil::test {

using nlohmann::json;

// Builds a square with four corners 0.005 degrees either side of the centre: south-west,
// south-east, north-east, north-west. A centre of 40.715, -74.005 gives 40.710 to 40.720 by
// -74.010 to -74.000.
inline json squareJson(std::int64_t id, double latitude, double longitude)
{
    return { { "id", id }, { "latitude", latitude }, { "longitude", longitude },
        { "created_at", "2026-01-01T00:00:00Z" },
        { "vertices",
            json::array({ json::array({ latitude - 0.005, longitude - 0.005 }),
                json::array({ latitude - 0.005, longitude + 0.005 }),
                json::array({ latitude + 0.005, longitude + 0.005 }),
                json::array({ latitude + 0.005, longitude - 0.005 }) }) } };
}

// Builds a chat with member_count 4 and owner 9; the squares default to none.
inline json chatJson(std::int64_t id, const char *name, json squares = json::array(), const char *username = nullptr)
{
    json chat = { { "id", id }, { "name", name }, { "owner_id", 9 }, { "member_count", 4 }, { "squares", squares },
        { "color", "#3366FF" }, { "created_at", "2026-01-01T00:00:00Z" }, { "updated_at", "2026-01-02T00:00:00Z" } };
    // A null username leaves the key out entirely rather than setting an empty value.
    if (username)
        chat["username"] = username;
    return chat;
}

class MapScreenTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        AppLocalizations::load(QStringLiteral("en"));
        qputenv("MOXIL_TILE_URL", "http://127.0.0.1:1/{z}/{x}/{y}.png");
        ASSERT_TRUE(dir.isValid());
        // Each test's databases go into its own temporary directory, removed with the fixture.
        setDatabasesDirectory(dir.path());
        database = std::make_unique<LocalDatabase>();
        wait(database->init());
        // Cleared before registering so no service from an earlier test survives into this one.
        sl.clear();
        registerServices(sl, *database);
        location = std::make_shared<FakeLocationService>();
        // The location service is a process-wide instance, so TearDown sets it back to null.
        LocationService::setInstance(location);
        // Signs the client in as the backend's known account when the backend has it; otherwise
        // the test starts signed out.
        if (FakeBackend::Account *account = backend->accountByEmail(QString::fromLatin1(FakeBackend::knownEmail)))
            storeToken(backend->issueToken(account->id));
    }

    void TearDown() override
    {
        LocationService::setInstance(nullptr);
        sl.clear();
        // Detached tasks must have ended before the database they may use is destroyed below.
        EXPECT_TRUE(moxil::test::detachedTasksEnded());
        database.reset();
        setDatabasesDirectory(QString());
        qunsetenv("MOXIL_TILE_URL");
        BackendTest::TearDown();
    }

    // Returns an empty string when no bar or no text label is present, which tests poll on to wait
    // for a bar to appear.
    static QString barText(QWidget *context)
    {
        QWidget *bar = currentTransientBar(context);
        auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("transientBarText")) : nullptr;
        return label ? label->text() : QString();
    }

    static AppLocalizations l10n() { return AppLocalizations::of(); }

    // Declared before the database, so it is destroyed after it.
    QTemporaryDir dir;
    std::unique_ptr<LocalDatabase> database;
    std::shared_ptr<FakeLocationService> location;
};

} // namespace moxil::test
