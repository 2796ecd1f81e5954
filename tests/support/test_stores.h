#pragma once

// Store set-ups for tests. ctest runs every test case as a process of its own, many at once, so each process
// gets its own keyring service and its own preferences folder: no test sees another's "jwt_token" or
// "cached_user".

#include "platform/secure_store.h"

#include <QHash>
#include <QString>

#include <memory>

namespace moxil::test {

// The keyring service name of this process's tests ("Moxil-test-<pid>").
QString testKeyringService();

// Installs the real keyring store (under testKeyringService()) as SecureStore::instance() and points the
// preferences at a temporary folder of this process. Idempotent.
std::shared_ptr<KeychainSecureStore> useTestKeyring();

// Points QSettings (and so Preferences) at a temporary folder that lives as long as the process.
void useTemporaryPreferences();

// Installs `store` as SecureStore::instance() for as long as it lives, then puts back the store it replaced.
class ScopedSecureStore {
public:
    explicit ScopedSecureStore(std::shared_ptr<SecureStore> store);
    ~ScopedSecureStore();
    ScopedSecureStore(const ScopedSecureStore &) = delete;
    ScopedSecureStore &operator=(const ScopedSecureStore &) = delete;

private:
    std::shared_ptr<SecureStore> m_previous;
};

// A secure store in memory, for the tests of layers above the store.
class MemorySecureStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    QHash<QString, QString> values;
};

} // namespace moxil::test
