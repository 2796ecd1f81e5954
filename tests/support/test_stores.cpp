/*
 * Gives each test process stores of its own: a keyring service named after the process id,
 * QSettings paths in a temporary folder, a scoped swap of SecureStore::instance(), and a
 * SecureStore kept in a hash.
 */
#include "support/test_stores.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <utility>

namespace moxil::test {

QString testKeyringService()
{
    return QStringLiteral("Moxil-test-%1").arg(QCoreApplication::applicationPid());
}

void useTemporaryPreferences()
{
    static QTemporaryDir folder; // removed when the process ends
    // Later calls return at once, so the paths are set only on the first call.
    static bool done = false;
    if (done)
        return;
    done = true;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
}

std::shared_ptr<KeychainSecureStore> useTestKeyring()
{
    // Every call returns and reinstalls this same store, replacing whatever instance a test set in
    // between.
    static const auto store = std::make_shared<KeychainSecureStore>(testKeyringService());
    SecureStore::setInstance(store);
    useTemporaryPreferences();
    return store;
}

ScopedSecureStore::ScopedSecureStore(std::shared_ptr<SecureStore> store)
    : m_previous(SecureStore::instance())
{
    SecureStore::setInstance(std::move(store));
}

ScopedSecureStore::~ScopedSecureStore()
{
    SecureStore::setInstance(std::move(m_previous));
}

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    const auto it = values.constFind(key);
    // An absent key gives nullopt; write overwrites any value already under the key.
    co_return it == values.cend() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<void> MemorySecureStore::write(QString key, QString value)
{
    values.insert(key, value);
    co_return;
}

QCoro::Task<void> MemorySecureStore::remove(QString key)
{
    values.remove(key);
    co_return;
}

} // namespace moxil::test
