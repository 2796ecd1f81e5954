#pragma once

// Chat administration and creation against the fake backend: the shared REST client, the chat creation use
// case and the wallet repository in the registry, a secure store in memory (canned replies need no
// sign-in), English texts, and tiles pointed at a closed loopback port with a disk cache of the test's own.

#include "core/di/service_locator.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "data/repositories/chat_repository_impl.h"
#include "data/repositories/wallet_repository_impl.h"
#include "domain/usecases/create_chat_usecase.h"
#include "generated/l10n/app_localizations.h"
#include "map/tile_store.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "support/fake_backend.h"
#include "support/test_stores.h"
#include "support/wait.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace moxil::test {

using nlohmann::json;

inline json userJson(qint64 id, const char *username, const char *name)
{
    return { { "id", id }, { "email", "user@example.org" }, { "username", username }, { "name", name },
        { "created_at", "2026-01-01T00:00:00Z" }, { "updated_at", "2026-01-01T00:00:00Z" } };
}

class ChatAdminTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppLocalizations::load(QStringLiteral("en"));
        useTemporaryPreferences();
        SecureStore::setInstance(std::make_shared<MemorySecureStore>());
        backend = std::make_unique<FakeBackend>();
        qputenv("MOXIL_API_BASE_URL", backend->baseUrl().toUtf8());
        qputenv("MOXIL_TILE_URL", "http://127.0.0.1:1/{z}/{x}/{y}.png");
        ASSERT_TRUE(tiles.isValid());
        map::TileStore::setCacheFolder(tiles.path());
        sl.clear();
        api = std::make_shared<ApiDataSource>(std::make_shared<HttpClient>());
        auto shared = api;
        sl.registerSingleton<ApiDataSource>(api);
        sl.registerFactory<CreateChatUsecase>(
            [shared] { return std::make_shared<CreateChatUsecase>(std::make_shared<ChatRepositoryImpl>(shared)); });
        sl.registerSingleton<WalletRepository>(std::make_shared<WalletRepositoryImpl>(api));
    }

    void TearDown() override
    {
        EXPECT_TRUE(moxil::test::detachedTasksEnded());
        sl.clear();
        map::TileStore::setCacheFolder(QString());
        qunsetenv("MOXIL_TILE_URL");
        qunsetenv("MOXIL_API_BASE_URL");
        backend.reset();
    }

    // The open overlay whose content has this object name, or nullptr.
    static ModalOverlay *overlayNamed(QWidget *context, const QString &name)
    {
        for (ModalOverlay *overlay : ModalOverlay::openOverlays(context)) {
            if (!overlay->isDismissed() && overlay->content() && overlay->content()->objectName() == name)
                return overlay;
        }
        return nullptr;
    }

    std::unique_ptr<FakeBackend> backend;
    std::shared_ptr<ApiDataSource> api;
    QTemporaryDir tiles;
};

} // namespace moxil::test
