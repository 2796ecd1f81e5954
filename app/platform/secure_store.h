#pragma once

// The secure key-value store: bearer token and end-to-end key material. The production store keeps its
// values in the operating system's keyring (service "Moxil") and never falls back to plain text.

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace moxil {

class SecureStore {
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0; // removing a missing key is no failure

    // Removes `key` only while it still holds `expected` (nullopt: nothing stored) and tells whether it
    // held it: a newer value survives the clean-up after an older request. The removal starts in the same
    // event as the read's answer, so no write of this process starts in between.
    QCoro::Task<bool> removeIfEqual(QString key, std::optional<QString> expected);

    // The process-wide store: the keyring unless a test installed another.
    static std::shared_ptr<SecureStore> instance();
    static void setInstance(std::shared_ptr<SecureStore> store);
};

// QtKeychain over the desktop keyring (Secret Service on Linux, Credential Manager on Windows). Each key is read
// from the keyring once per process; later reads answer from memory, which this process's writes and
// removals keep current (in every instance of the same service).
class KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("Moxil"));
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
};

} // namespace moxil
