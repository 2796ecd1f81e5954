/*
 * Gives each test a fresh FakeBackend with the API address pointed at it, and clears the stored
 * token and cached user both before and after the test. TearDown unsets the address and ends the
 * backend last.
 */
#include "support/backend_test.h"

#include "platform/preferences.h"

namespace moxil::test {

namespace {
const QString tokenKey = QStringLiteral("jwt_token");
const QString cachedUserKey = QStringLiteral("cached_user");
} // namespace

void BackendTest::SetUp()
{
    keyring = useTestKeyring();
    backend = std::make_unique<FakeBackend>();
    qputenv("MOXIL_API_BASE_URL", backend->baseUrl().toUtf8());
    // Cleared on entry too, since the keyring is a real store that outlives the process.
    wait(keyring->remove(tokenKey));
    Preferences::remove(cachedUserKey);
}

void BackendTest::TearDown()
{
    wait(keyring->remove(tokenKey));
    Preferences::remove(cachedUserKey);
    qunsetenv("MOXIL_API_BASE_URL");
    backend.reset();
}

std::optional<QString> BackendTest::storedToken()
{
    return wait(keyring->read(tokenKey));
}

void BackendTest::storeToken(const QString &token)
{
    wait(keyring->write(tokenKey, token));
}

std::optional<QString> BackendTest::storedPreference(const QString &key)
{
    return Preferences::getString(key);
}

} // namespace moxil::test
