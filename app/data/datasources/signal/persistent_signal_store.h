#pragma once

// The device's Signal state: sessions, pre-keys, signed pre-keys and trusted identities in their own SQLite
// file "moxil_signal.db" (schema version 2), the identity key pair and registration id in the secure store.
//
// A decryption uses up its message key, so the plaintext must not be lost once the session change is
// committed: the decryption writes it to "pending_plaintexts" in the same transaction, and the row stays
// until the message is in the cache and its envelope acknowledged (see DmRepository). Version 2 added that
// table; a version 1 file is upgraded in place.
//
// Every SQLite statement runs on the store's one worker thread. The protocol library calls the store
// synchronously, so a whole decryption runs there too (see SignalService); the public operations below are
// coroutines that hop to the worker and resume on the caller's thread.

#include "core/utils/exit_joined_pools.h"
#include "data/datasources/signal/signal_ref.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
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

// A decrypted envelope kept until the cache holds its message and the backend has its acknowledgement.
struct PendingPlaintext {
    int64_t rowId = 0;
    std::optional<int64_t> envelopeId;
    QByteArray message; // the envelope's message fields as JSON, as they came with it
    QString plaintext; // cleared once stored
    bool stored = false; // the cache holds the message (or it had nothing to show): only the acknowledgement is left
};

class PersistentSignalStore : public std::enable_shared_from_this<PersistentSignalStore> {
public:
    static constexpr int schemaVersion = 2;
    // Stored rows whose acknowledgement never succeeded are forgotten after this long.
    static constexpr int64_t storedPlaintextMaxAgeMs = 30LL * 24 * 60 * 60 * 1000;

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

    // Kept plaintexts, oldest first; the one kept for an envelope id, if any.
    QCoro::Task<QList<PendingPlaintext>> pendingPlaintexts();
    QCoro::Task<std::optional<PendingPlaintext>> pendingPlaintext(int64_t envelopeId);
    // The cache holds the message: the plaintext and message fields are dropped, the row stays for the
    // acknowledgement.
    QCoro::Task<void> markPlaintextStored(int64_t rowId);
    QCoro::Task<void> removePendingPlaintext(int64_t rowId);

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
    // Worker only, inside the decryption's transaction: keeps a decrypted plaintext, returns its row.
    PendingPlaintext _keepPlaintextNow(
        std::optional<int64_t> envelopeId, const QByteArray &message, const QString &plaintext);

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
    QList<PendingPlaintext> selectPendingNow(const char *sql, std::optional<int64_t> envelopeId);

    sqlite3 *m_db = nullptr;
    SignalRef<ratchet_identity_key_pair> m_identityKeyPair;
    uint32_t m_registrationId = 0;

    signal_context *m_signalContext = nullptr;
    signal_protocol_store_context *m_storeContext = nullptr;
    std::recursive_mutex m_libraryLock;
    QString m_storeError;
    QThreadPool m_worker;
    ExitJoinedPool m_workerJoinedAtExit { m_worker }; // its thread calls into OpenSSL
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
