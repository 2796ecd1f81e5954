/*
 * Each test runs on its own: the databases directory is pointed at a fresh temporary folder, a
 * LocalDatabase is opened there, and the service locator is cleared and refilled over it, after
 * which a token is stored if the fake backend has the known account. TearDown undoes this in
 * reverse and checks that no detached task is still running before the database is destroyed.
 * Tests seed the cache through cacheChats and build backend-shaped JSON with chatJson and
 * pointJson, whose other fields are fixed.
 */
#pragma once

// Chats list screens against the fake backend: the real registry (REST client, sync service, a real cache
// file), English texts, a signed-in known account, and a debounce clock the tests advance themselves.

#include "core/db/database_paths.h"
#include "core/di/service_locator.h"
#include "data/local/local_database.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chats/debouncer.h"
#include "presentation/navigation/right_panel_controller.h"
#include "presentation/shell/injection_container.h"
#include "presentation/widgets/transient_bar.h"
#include "support/backend_test.h"
#include "ui/support/manual_clock.h"

#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

namespace moxil::test {

using nlohmann::json;

// The username key is left out entirely when no username is given, rather than set to null.
inline json chatJson(std::int64_t id, const char *name, const char *updatedAt, const char *username = nullptr)
{
    json chat = { { "id", id }, { "name", name }, { "owner_id", 9 }, { "member_count", 4 }, { "color", "#3366FF" },
        { "created_at", "2026-01-01T00:00:00Z" }, { "updated_at", updatedAt } };
    if (username)
        chat["username"] = username;
    return chat;
}

// Every point built here belongs to chat 11 and owner 1; only id, name and tags vary, and tags
// default to an empty array.
inline json pointJson(std::int64_t id, const char *name, json tags = json::array())
{
    return { { "id", id }, { "name", name }, { "description", "A place" }, { "latitude", 40.71 },
        { "longitude", -74.0 }, { "chat_id", 11 }, { "owner_id", 1 }, { "emoji", "\xF0\x9F\x93\x8D" },
        { "color", "#FF5722" }, { "tags", tags }, { "created_at", "2026-01-01T00:00:00Z" } };
}

class ChatsScreenTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        AppLocalizations::load(QStringLiteral("en"));
        ASSERT_TRUE(dir.isValid());
        setDatabasesDirectory(dir.path());
        database = std::make_unique<LocalDatabase>();
        wait(database->init());
        // Cleared before registering so no service from an earlier test is reused over the new
        // database.
        sl.clear();
        registerServices(sl, *database);
        if (FakeBackend::Account *account = backend->accountByEmail(QString::fromLatin1(FakeBackend::knownEmail)))
            storeToken(backend->issueToken(account->id));
        // The panel controller is a process-wide instance, so a selection left by an earlier test
        // is dropped here and again in TearDown.
        RightPanelController::instance()->clearSelection();
    }

    void TearDown() override
    {
        RightPanelController::instance()->clearSelection();
        sl.clear();
        // Checked while the database still exists, before it is reset.
        EXPECT_TRUE(moxil::test::detachedTasksEnded());
        database.reset();
        setDatabasesDirectory(QString());
        BackendTest::TearDown();
    }

    // Chats in the cache, through the cache's own write.
    void cacheChats(const QList<json> &chats)
    {
        QList<Chat> list;
        for (const json &chat : chats)
            list.append(Chat::fromJson(chat));
        wait(database->upsertChats(list));
    }

    static QString barText(QWidget *context)
    {
        QWidget *bar = currentTransientBar(context);
        // Empty string when no bar is showing or the bar has no label of that name.
        auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("transientBarText")) : nullptr;
        return label ? label->text() : QString();
    }

    static AppLocalizations l10n() { return AppLocalizations::of(); }

    QTemporaryDir dir;
    std::unique_ptr<LocalDatabase> database;
};

} // namespace moxil::test
