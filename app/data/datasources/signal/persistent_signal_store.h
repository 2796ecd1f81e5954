#pragma once

// The device's Signal state: sessions, pre-keys, signed pre-keys and trusted identities in their own SQLite
// file "moxil_signal.db" (schema version 1), the identity key pair and registration id in the secure store.
//
// Every SQLite statement runs on the store's one worker thread. The protocol library calls the store
// synchronously, so a whole decryption runs there too (see SignalService); the public operations below are
// coroutines that hop to the worker and resume on the caller's thread.

#include "data/datasources/signal/signal_ref.h"

#include <QCoroTask>
#include <QString>
#include <QThreadPool>

#include <memory>
#include <mutex>
#include <optional>

struct sqlite3;
struct signal_protocol_address;

namespace moxil {

// A protocol address: the sender's user id in decimal and its device id.
struct SignalAddress {
    QString name;
    int32_t deviceId = 0;
};

class PersistentSignalStore : public std::enable_shared_from_this<PersistentSignalStore> {
public:
    ~PersistentSignalStore();
    PersistentSignalStore(const PersistentSignalStore &) = delete;
    PersistentSignalStore &operator=(const PersistentSignalStore &) = delete;

    // Opens the file (creating its tables) and loads the identity, generating it on first use.
    static QCoro::Task<std::shared_ptr<PersistentSignalStore>> open();
    // Closes the kept store, deletes the key material from the secure store and deletes the file.
    static QCoro::Task<void> wipe();

    QCoro::Task<SignalRef<session_record>> loadSession(SignalAddress address);
    QCoro::Task<void> storeSession(SignalAddress address, SignalRef<session_record> record);
    QCoro::Task<bool> containsSession(SignalAddress address);
    QCoro::Task<SignalRef<session_pre_key>> loadPreKey(uint32_t id);
    QCoro::Task<void> removePreKey(uint32_t id);
    QCoro::Task<SignalRef<session_signed_pre_key>> loadSignedPreKey(uint32_t id);
    QCoro::Task<SignalRef<ratchet_identity_key_pair>> getIdentityKeyPair();
    QCoro::Task<uint32_t> getLocalRegistrationId();
    // Returns whether a key was stored for the address before; false and nothing written without a key.
    QCoro::Task<bool> saveIdentity(SignalAddress address, SignalRef<ec_public_key> identityKey);
    QCoro::Task<bool> isTrustedIdentity(SignalAddress address, SignalRef<ec_public_key> identityKey);

    static QString _addrKey(const SignalAddress &address);
    static QString databasePath();

    // Worker side, for SignalService: the library's contexts over this store and the store's thread.
    QThreadPool &_worker() { return m_worker; }
    signal_context *_signalContext() const { return m_signalContext; }
    signal_protocol_store_context *_storeContext() const { return m_storeContext; }
    // Runs `fn` (on the worker) inside one SQLite transaction, rolled back when it throws.
    template<typename F> auto _inTransaction(F fn) -> decltype(fn());
    // The text of the last store failure the library saw (e.g. "No prekey with id 5"), cleared by reading.
    QString _takeStoreError();
    // Closes the database on the worker once queued work is done; later operations fail.
    QCoro::Task<void> _close();

private:
    PersistentSignalStore();

    static QCoro::Task<sqlite3 *> _openDb(std::shared_ptr<PersistentSignalStore> store);
    static QCoro::Task<std::optional<QString>> _secureRead(QString key);
    static QCoro::Task<void> _secureWrite(QString key, QString value);
    static QCoro::Task<void> _secureDelete(QString key);

    // Synchronous forms, worker thread only; the library's callbacks use them too.
    friend struct StoreCallbacks;
    sqlite3 *db() const;
    void exec(const char *sql);
    std::optional<QByteArray> selectBlob(const char *sql, const QString &key);
    std::optional<QByteArray> selectBlob(const char *sql, int64_t id);
    void writeBlob(const char *sql, const QString &key, const QByteArray &blob);
    void deleteById(const char *sql, int64_t id);
    bool containsSessionNow(const QString &key);
    bool saveIdentityNow(const QString &key, ec_public_key *identityKey);
    bool isTrustedIdentityNow(const QString &key, ec_public_key *identityKey);
    SignalRef<session_pre_key> loadPreKeyNow(uint32_t id);
    SignalRef<session_signed_pre_key> loadSignedPreKeyNow(uint32_t id);
    void setStoreError(const QString &message);

    sqlite3 *m_db = nullptr;
    SignalRef<ratchet_identity_key_pair> m_identityKeyPair;
    uint32_t m_registrationId = 0;

    signal_context *m_signalContext = nullptr;
    signal_protocol_store_context *m_storeContext = nullptr;
    std::recursive_mutex m_libraryLock;
    QString m_storeError;
    QThreadPool m_worker;
};

template<typename F> auto PersistentSignalStore::_inTransaction(F fn) -> decltype(fn())
{
    exec("BEGIN IMMEDIATE");
    try {
        if constexpr (std::is_void_v<decltype(fn())>) {
            fn();
            exec("COMMIT");
        } else {
            auto result = fn();
            exec("COMMIT");
            return result;
        }
    } catch (...) {
        try {
            exec("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}

} // namespace moxil
