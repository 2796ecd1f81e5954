/*
 * Persists the state of libsignal-protocol-c in a SQLite file and keeps the identity in the
 * platform secure store. open() builds the store, opens or migrates the database, loads or
 * generates the identity key pair and registration id, and makes sure a device id exists. All
 * SQLite work runs on m_worker, a pool of one thread, through runOnWorker. StoreCallbacks run the
 * same queries when the library calls back during its own operations, turning exceptions into
 * error codes and keeping the message for _takeStoreError. wipe() closes the kept store, then
 * deletes the secure keys and the database files.
 */
#include "data/datasources/signal/persistent_signal_store.h"

#include "core/db/database_paths.h"
#include "core/utils/errors.h"
#include "data/datasources/signal/openssl_crypto_provider.h"
#include "data/datasources/signal/signal_protocol_error.h"
#include "data/datasources/signal/signal_service.h"
#include "data/datasources/signal/signal_worker.h"
#include "platform/secure_store.h"

#include <curve.h>
#include <key_helper.h>
#include <ratchet.h>
#include <session_pre_key.h>
#include <session_record.h>

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include <climits>

namespace moxil {

namespace {

// The key pair is kept as Base64 of its serialized form, and the registration id as decimal text.
const QString keyPairKey = QStringLiteral("signal_identity_keypair");
const QString registrationIdKey = QStringLiteral("signal_registration_id");
// A UUID without braces, written once by open() and never replaced there.
const QString deviceIdKey = QStringLiteral("signal_device_id");
const QString fileName = QStringLiteral("moxil_signal.db");

// The version 1 tables. Session and identity rows are keyed by _addrKey, and pre-key rows by their
// numeric id.
const char *const createStatements[] = {
    "CREATE TABLE prekeys (id INTEGER PRIMARY KEY, record BLOB NOT NULL)",
    "CREATE TABLE signed_prekeys (id INTEGER PRIMARY KEY, record BLOB NOT NULL)",
    "CREATE TABLE sessions (address TEXT PRIMARY KEY, record BLOB NOT NULL)",
    "CREATE TABLE trusted_identities (address TEXT PRIMARY KEY, identity_key BLOB NOT NULL)",
};

// Version 2. An envelope without an id still gets a row (it cannot be acknowledged, but its message must
// reach the cache); several NULLs do not clash under UNIQUE.
const char *const createPendingPlaintexts = "CREATE TABLE pending_plaintexts ("
                                            "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                            "envelope_id INTEGER UNIQUE, "
                                            "message TEXT, "
                                            "plaintext TEXT, "
                                            "stored INTEGER NOT NULL DEFAULT 0, "
                                            "created_at INTEGER NOT NULL)";

// The kept plaintexts' columns, joined to each query's tail by the compiler.
#define MOXIL_PENDING_COLUMNS "SELECT id, envelope_id, message, plaintext, stored FROM pending_plaintexts "
// Returns rows in insertion order. pendingOfEnvelope matches at most one row, because envelope_id
// is UNIQUE.
const char *const pendingInOrder = MOXIL_PENDING_COLUMNS "ORDER BY id";
const char *const pendingOfEnvelope = MOXIL_PENDING_COLUMNS "WHERE envelope_id = ?";
#undef MOXIL_PENDING_COLUMNS

// The message comes from the connection's last error; without a connection it says "no database".
[[noreturn]] void failSql(sqlite3 *db, const char *what)
{
    throw StateError(QStringLiteral("Signal store: %1 failed: %2")
                         .arg(QString::fromUtf8(what), QString::fromUtf8(db ? sqlite3_errmsg(db) : "no database")));
}

// The code becomes both the exception's code and its text, so a store callback can hand that code
// back to the library.
[[noreturn]] void failLibrary(int code)
{
    throw SignalProtocolError(code, SignalProtocolError::describe(code));
}

// One prepared statement, finalised on every path.
class Statement {
public:
    Statement(sqlite3 *db, const char *sql)
        : m_db(db)
    {
        // On failure SQLite leaves m_stmt null, and the throw means the destructor never runs.
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            failSql(db, sql);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bind(int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is a local
        // that dies on return.
        if (sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK)
            failSql(m_db, "bind");
    }
    void bind(int index, int64_t value)
    {
        if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
            failSql(m_db, "bind");
    }
    void bind(int index, const QByteArray &blob)
    {
        // Copied for the same reason as text; the size is cast to the int length that SQLite
        // takes.
        if (sqlite3_bind_blob(m_stmt, index, blob.constData(), int(blob.size()), SQLITE_TRANSIENT) != SQLITE_OK)
            failSql(m_db, "bind");
    }
    void bindNull(int index)
    {
        if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK)
            failSql(m_db, "bind");
    }
    // True while a row is available.
    bool step()
    {
        // Any result other than a row or the end throws, with the statement's SQL in the message.
        // Because failSql never returns, the function never ends without a value.
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        failSql(m_db, sqlite3_sql(m_stmt));
    }
    int integer(int column) const { return sqlite3_column_int(m_stmt, column); }
    int64_t int64(int column) const { return sqlite3_column_int64(m_stmt, column); }
    bool isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    QString text(int column) const
    {
        // The text is fetched before its byte count, so the count is that of the UTF-8 form; a
        // NULL column gives an empty string.
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
    }
    QByteArray blob(int column) const
    {
        // A NULL or empty column gives a null pointer and 0 bytes, which is an empty QByteArray.
        const void *data = sqlite3_column_blob(m_stmt, column);
        return QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(m_stmt, column));
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

SignalAddress toAddress(const signal_protocol_address *address)
{
    // The name is read with its length, not up to a terminator.
    return { QString::fromUtf8(address->name, qsizetype(address->name_len)), address->device_id };
}

QByteArray serializePublicKey(const ec_public_key *key)
{
    signal_buffer *raw = nullptr;
    const int rc = ec_public_key_serialize(&raw, key);
    // The buffer is owned before rc is checked, so it is freed on the failure path too.
    SignalBuffer buffer(raw);
    if (rc < 0)
        failLibrary(rc);
    return toByteArray(buffer.get());
}

SignalRef<ec_public_key> decodePublicKey(const QByteArray &data, signal_context *context)
{
    SignalRef<ec_public_key> key;
    // Throws on a key the library cannot decode; otherwise the returned reference owns the key.
    const int rc = curve_decode_point(
        key.out(), reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()), context);
    if (rc < 0)
        failLibrary(rc);
    return key;
}

signal_buffer *toSignalBuffer(const QByteArray &bytes)
{
    // The caller owns the new buffer; a null result means allocation failed, and the callbacks
    // report it as SG_ERR_NOMEM.
    return signal_buffer_create(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
}

} // namespace

// The protocol library's view of the store. Each callback runs on the worker, inside a decryption.
struct StoreCallbacks {
    // The user data of every callback is the store, as registered in the constructor.
    static PersistentSignalStore *self(void *userData) { return static_cast<PersistentSignalStore *>(userData); }

    // Nothing may unwind through the library's C code: exceptions become its error codes.
    template<typename F> static int guarded(void *userData, F fn)
    {
        try {
            // A SignalProtocolError keeps its own code; other exceptions become SG_ERR_UNKNOWN. An
            // exception of unknown type sets no message.
            return fn(self(userData));
        } catch (const SignalProtocolError &error) {
            self(userData)->setStoreError(error.message());
            return error.code();
        } catch (const MoxilError &error) {
            self(userData)->setStoreError(error.message());
            return SG_ERR_UNKNOWN;
        } catch (const std::exception &error) {
            self(userData)->setStoreError(QString::fromUtf8(error.what()));
            return SG_ERR_UNKNOWN;
        } catch (...) {
            return SG_ERR_UNKNOWN;
        }
    }

    static int unsupported(void *userData, const char *what)
    {
        // The store writes no pre-keys and deletes no sessions for the library, so these callbacks
        // fail with a message naming the request.
        self(userData)->setStoreError(QStringLiteral("Signal store: %1 is not supported").arg(QString::fromUtf8(what)));
        return SG_ERR_UNKNOWN;
    }

    static int loadSession(
        signal_buffer **record, signal_buffer **userRecord, const signal_protocol_address *address, void *userData)
    {
        // Following the library's convention, 1 means a record was found and 0 means none; no user
        // record is ever kept, so it is cleared.
        return guarded(userData, [&](PersistentSignalStore *s) {
            const auto blob = s->selectBlob(
                "SELECT record FROM sessions WHERE address = ?", PersistentSignalStore::_addrKey(toAddress(address)));
            if (userRecord)
                *userRecord = nullptr;
            if (!blob)
                return 0;
            *record = toSignalBuffer(*blob);
            return *record ? 1 : SG_ERR_NOMEM;
        });
    }
    static int subDeviceSessions(signal_int_list **, const char *, size_t, void *userData)
    {
        return unsupported(userData, "listing sub-device sessions");
    }
    static int storeSession(
        const signal_protocol_address *address, uint8_t *record, size_t recordLen, uint8_t *, size_t, void *userData)
    {
        return guarded(userData, [&](PersistentSignalStore *s) {
            // INSERT OR REPLACE overwrites the address's earlier record; the user record arguments
            // are ignored.
            s->writeBlob("INSERT OR REPLACE INTO sessions (address, record) VALUES (?, ?)",
                PersistentSignalStore::_addrKey(toAddress(address)),
                QByteArray(reinterpret_cast<const char *>(record), qsizetype(recordLen)));
            return SG_SUCCESS;
        });
    }
    static int containsSession(const signal_protocol_address *address, void *userData)
    {
        return guarded(userData, [&](PersistentSignalStore *s) {
            return s->containsSessionNow(PersistentSignalStore::_addrKey(toAddress(address))) ? 1 : 0;
        });
    }
    static int deleteSession(const signal_protocol_address *, void *userData)
    {
        return unsupported(userData, "deleting a session");
    }
    static int deleteAllSessions(const char *, size_t, void *userData)
    {
        return unsupported(userData, "deleting sessions");
    }

    static int loadPreKey(signal_buffer **record, uint32_t id, void *userData)
    {
        return guarded(userData, [&](PersistentSignalStore *s) {
            // A missing id is thrown as SG_ERR_INVALID_KEY_ID, which guarded returns unchanged to
            // the library.
            const auto blob = s->selectBlob("SELECT record FROM prekeys WHERE id = ?", int64_t(id));
            if (!blob)
                throw SignalProtocolError(SG_ERR_INVALID_KEY_ID, QStringLiteral("No prekey with id %1").arg(id));
            *record = toSignalBuffer(*blob);
            return *record ? SG_SUCCESS : SG_ERR_NOMEM;
        });
    }
    static int storePreKey(uint32_t, uint8_t *, size_t, void *userData)
    {
        return unsupported(userData, "storing a pre-key");
    }
    static int containsPreKey(uint32_t id, void *userData)
    {
        return guarded(userData, [&](PersistentSignalStore *s) {
            return s->selectBlob("SELECT record FROM prekeys WHERE id = ?", int64_t(id)) ? 1 : 0;
        });
    }
    static int removePreKey(uint32_t id, void *userData)
    {
        return guarded(userData, [&](PersistentSignalStore *s) {
            // Deleting an id that is not stored still succeeds.
            s->deleteById("DELETE FROM prekeys WHERE id = ?", int64_t(id));
            return SG_SUCCESS;
        });
    }

    static int loadSignedPreKey(signal_buffer **record, uint32_t id, void *userData)
    {
        return guarded(userData, [&](PersistentSignalStore *s) {
            const auto blob = s->selectBlob("SELECT record FROM signed_prekeys WHERE id = ?", int64_t(id));
            if (!blob)
                throw SignalProtocolError(SG_ERR_INVALID_KEY_ID, QStringLiteral("No signed prekey %1").arg(id));
            *record = toSignalBuffer(*blob);
            return *record ? SG_SUCCESS : SG_ERR_NOMEM;
        });
    }
    static int storeSignedPreKey(uint32_t, uint8_t *, size_t, void *userData)
    {
        return unsupported(userData, "storing a signed pre-key");
    }
    static int containsSignedPreKey(uint32_t id, void *userData)
    {
        return guarded(userData, [&](PersistentSignalStore *s) {
            return s->selectBlob("SELECT record FROM signed_prekeys WHERE id = ?", int64_t(id)) ? 1 : 0;
        });
    }
    static int removeSignedPreKey(uint32_t, void *userData)
    {
        return unsupported(userData, "removing a signed pre-key");
    }

    static int identityKeyPair(signal_buffer **publicData, signal_buffer **privateData, void *userData)
    {
        return guarded(userData, [&](PersistentSignalStore *s) {
            // The pair lives in memory; open() sets it before the store is handed out.
            const ratchet_identity_key_pair *pair = s->m_identityKeyPair.get();
            if (!pair)
                throw StateError(QStringLiteral("Signal store has no identity key pair"));
            int rc = ec_public_key_serialize(publicData, ratchet_identity_key_pair_get_public(pair));
            if (rc < 0)
                return rc;
            // If the private half fails, the public buffer is freed and cleared, so the caller
            // never receives only one of the two.
            rc = ec_private_key_serialize(privateData, ratchet_identity_key_pair_get_private(pair));
            if (rc < 0) {
                signal_buffer_free(*publicData);
                *publicData = nullptr;
            }
            return rc;
        });
    }
    static int registrationId(void *userData, uint32_t *id)
    {
        *id = self(userData)->m_registrationId;
        return SG_SUCCESS;
    }
    static int saveIdentity(const signal_protocol_address *address, uint8_t *keyData, size_t keyLen, void *userData)
    {
        return guarded(userData, [&](PersistentSignalStore *s) {
            // An empty key is accepted without writing anything.
            if (!keyData || keyLen == 0)
                return SG_SUCCESS;
            const auto key = decodePublicKey(
                QByteArray(reinterpret_cast<const char *>(keyData), qsizetype(keyLen)), s->m_signalContext);
            s->saveIdentityNow(PersistentSignalStore::_addrKey(toAddress(address)), key.get());
            return SG_SUCCESS;
        });
    }
    static int isTrustedIdentity(
        const signal_protocol_address *address, uint8_t *keyData, size_t keyLen, void *userData)
    {
        return guarded(userData, [&](PersistentSignalStore *s) {
            // An empty key is never trusted.
            if (!keyData || keyLen == 0)
                return 0;
            const auto key = decodePublicKey(
                QByteArray(reinterpret_cast<const char *>(keyData), qsizetype(keyLen)), s->m_signalContext);
            return s->isTrustedIdentityNow(PersistentSignalStore::_addrKey(toAddress(address)), key.get()) ? 1 : 0;
        });
    }
};

PersistentSignalStore::PersistentSignalStore()
{
    // One thread that never expires: the SQLite connection and the library context stay with it.
    m_worker.setMaxThreadCount(1);
    // With an expiry of -1, the pool's single thread is never retired, so every job runs on the
    // same thread.
    m_worker.setExpiryTimeout(-1);

    // The store is the context's user data, which the locking functions below cast back.
    if (signal_context_create(&m_signalContext, this) < 0)
        throw StateError(QStringLiteral("Signal store: cannot create the protocol context"));
    signal_context_set_crypto_provider(m_signalContext, &opensslCryptoProvider());
    // The library calls these around its own critical sections, which serialises them on
    // m_libraryLock.
    signal_context_set_locking_functions(
        m_signalContext, [](void *userData) { static_cast<PersistentSignalStore *>(userData)->m_libraryLock.lock(); },
        [](void *userData) { static_cast<PersistentSignalStore *>(userData)->m_libraryLock.unlock(); });

    if (signal_protocol_store_context_create(&m_storeContext, m_signalContext) < 0)
        throw StateError(QStringLiteral("Signal store: cannot create the store context"));
    // The store pointer is the user data of each callback table, and none of the tables has a
    // destroy function.
    const signal_protocol_session_store sessions = {
        StoreCallbacks::loadSession,
        StoreCallbacks::subDeviceSessions,
        StoreCallbacks::storeSession,
        StoreCallbacks::containsSession,
        StoreCallbacks::deleteSession,
        StoreCallbacks::deleteAllSessions,
        nullptr,
        this,
    };
    const signal_protocol_pre_key_store preKeys = {
        StoreCallbacks::loadPreKey,
        StoreCallbacks::storePreKey,
        StoreCallbacks::containsPreKey,
        StoreCallbacks::removePreKey,
        nullptr,
        this,
    };
    const signal_protocol_signed_pre_key_store signedPreKeys = {
        StoreCallbacks::loadSignedPreKey,
        StoreCallbacks::storeSignedPreKey,
        StoreCallbacks::containsSignedPreKey,
        StoreCallbacks::removeSignedPreKey,
        nullptr,
        this,
    };
    const signal_protocol_identity_key_store identities = {
        StoreCallbacks::identityKeyPair,
        StoreCallbacks::registrationId,
        StoreCallbacks::saveIdentity,
        StoreCallbacks::isTrustedIdentity,
        nullptr,
        this,
    };
    signal_protocol_store_context_set_session_store(m_storeContext, &sessions);
    signal_protocol_store_context_set_pre_key_store(m_storeContext, &preKeys);
    signal_protocol_store_context_set_signed_pre_key_store(m_storeContext, &signedPreKeys);
    signal_protocol_store_context_set_identity_key_store(m_storeContext, &identities);
}

PersistentSignalStore::~PersistentSignalStore()
{
    // Waiting for the worker first means no queued job is still using the connection or the
    // contexts when they are freed below.
    m_worker.waitForDone();
    if (m_db)
        sqlite3_close_v2(m_db);
    // The key pair is released before the contexts it was made with are destroyed.
    m_identityKeyPair.reset();
    if (m_storeContext)
        signal_protocol_store_context_destroy(m_storeContext);
    if (m_signalContext)
        signal_context_destroy(m_signalContext);
}

QString PersistentSignalStore::_addrKey(const SignalAddress &address)
{
    // For example, name "alice" with device 2 gives "alice:2".
    return address.name + QLatin1Char(':') + QString::number(address.deviceId);
}

QString PersistentSignalStore::databasePath()
{
    return QDir(databasesDirectory()).filePath(fileName);
}

QCoro::Task<std::shared_ptr<PersistentSignalStore>> PersistentSignalStore::open()
{
    std::shared_ptr<PersistentSignalStore> store(new PersistentSignalStore());
    // The database is opened and migrated before any key is read, so a broken file fails open()
    // before the secure store is touched.
    store->m_db = co_await _openDb(store);

    const auto storedPair = co_await _secureRead(keyPairKey);
    const auto storedId = co_await _secureRead(registrationIdKey);
    // A registration id belongs to its key pair, so if either one is missing, both are generated
    // again.
    if (!storedPair || !storedId) {
        // Both are replaced together: a registration id belongs to its key pair.
        auto work = [raw = store.get()] {
            // Key generation needs the library context, so it runs on the worker like every other
            // use of that context.
            SignalRef<ratchet_identity_key_pair> pair;
            int rc = signal_protocol_key_helper_generate_identity_key_pair(pair.out(), raw->m_signalContext);
            if (rc < 0)
                failLibrary(rc);
            uint32_t id = 0;
            rc = signal_protocol_key_helper_generate_registration_id(&id, 0, raw->m_signalContext);
            if (rc < 0)
                failLibrary(rc);
            signal_buffer *serialized = nullptr;
            rc = ratchet_identity_key_pair_serialize(&serialized, pair.get());
            SignalBuffer owner(serialized);
            if (rc < 0)
                failLibrary(rc);
            // The serialized bytes are copied while owner still holds them, and owner frees them
            // when the lambda returns.
            return std::make_tuple(pair, id, toByteArray(serialized).toBase64());
        };
        auto generated = co_await runOnWorker(store->m_worker, std::move(work));
        auto &[pair, id, base64] = generated;
        co_await _secureWrite(keyPairKey, QString::fromLatin1(base64));
        co_await _secureWrite(registrationIdKey, QString::number(id));
        // The members are set only after both secure writes succeed, so a failed write leaves the
        // store without an identity and open() fails.
        store->m_identityKeyPair = pair;
        store->m_registrationId = id;
    } else {
        // Aborting on decoding errors makes a stray character fail the decode instead of being
        // skipped.
        const auto decoded
            = QByteArray::fromBase64Encoding(storedPair->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw FormatError(QStringLiteral("Stored Signal identity key pair is not Base64"));
        const QByteArray bytes = *decoded;
        auto work = [raw = store.get(), bytes] {
            SignalRef<ratchet_identity_key_pair> pair;
            const int rc = ratchet_identity_key_pair_deserialize(pair.out(),
                reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()), raw->m_signalContext);
            // A null pair is also refused, so a successful open() always holds a key pair.
            if (rc < 0 || !pair)
                throw FormatError(QStringLiteral("Stored Signal identity key pair is not a valid key pair"));
            return pair;
        };
        store->m_identityKeyPair = co_await runOnWorker(store->m_worker, std::move(work));
        // Decimal digits only: a sign or spaces mean the value was not written by us.
        static const QRegularExpression decimal(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,10}")));
        bool ok = decimal.match(*storedId).hasMatch();
        const qulonglong id = ok ? storedId->toULongLong(&ok) : 0;
        // Ten digits can still exceed 32 bits: "4294967296" matches the pattern but fails here.
        if (!ok || id > UINT32_MAX)
            throw FormatError(
                QStringLiteral("Stored Signal registration id is not a decimal integer: %1").arg(*storedId));
        store->m_registrationId = uint32_t(id);
    }

    // The device id is written only when absent.
    if (!(co_await _secureRead(deviceIdKey)))
        co_await _secureWrite(deviceIdKey, QUuid::createUuid().toString(QUuid::WithoutBraces));

    co_return store;
}

QCoro::Task<sqlite3 *> PersistentSignalStore::_openDb(std::shared_ptr<PersistentSignalStore> store)
{
    const QString path = databasePath();
    auto work = [path] {
        sqlite3 *db = nullptr;
        // A full-mutex connection, opened and created if needed on the worker thread.
        const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // A failed open may still return a handle, which carries the error message and must be
            // closed.
            const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
            sqlite3_close_v2(db);
            throw StateError(QStringLiteral("Signal store: cannot open %1: %2").arg(path, message));
        }
        // Only the owner may read or write the file.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        auto run = [db](const char *sql) {
            if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
                failSql(db, sql);
        };
        try {
            // Waits up to 5 seconds on a locked database before a statement fails as busy.
            sqlite3_busy_timeout(db, 5000);
            // Every decryption commits a transaction; in WAL mode with NORMAL sync a commit does not wait for
            // the disk, and a power loss can only roll the file back to an earlier, consistent state.
            run("PRAGMA journal_mode = WAL");
            run("PRAGMA synchronous = NORMAL");
            // A new file reports user_version 0.
            int version = 0;
            {
                Statement query(db, "PRAGMA user_version");
                if (query.step())
                    version = query.integer(0);
            }
            // A file written by a newer schema is refused and left untouched.
            if (version > schemaVersion)
                throw StateError(QStringLiteral("Signal store: unsupported schema version %1").arg(version));
            if (version < schemaVersion) {
                // Creating or upgrading is one transaction: a failed step leaves the file as it was.
                run("BEGIN IMMEDIATE");
                try {
                    // Version 0 creates the four base tables and then the pending table; version 1
                    // adds only the pending table.
                    if (version == 0) {
                        for (const char *sql : createStatements)
                            run(sql);
                    }
                    run(createPendingPlaintexts); // version 1 to 2; the other tables keep their rows
                    run("PRAGMA user_version = 2");
                    run("COMMIT");
                } catch (...) {
                    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                    throw;
                }
            }
            // Only rows already marked stored are pruned, once they are older than
            // storedPlaintextMaxAgeMs; unstored rows stay however old they are.
            Statement prune(db, "DELETE FROM pending_plaintexts WHERE stored = 1 AND created_at < ?");
            prune.bind(1, int64_t(QDateTime::currentMSecsSinceEpoch() - storedPlaintextMaxAgeMs));
            prune.step();
        } catch (...) {
            sqlite3_close_v2(db);
            throw;
        }
        return db;
    };
    co_return co_await runOnWorker(store->m_worker, std::move(work));
}

QCoro::Task<void> PersistentSignalStore::wipe()
{
    // The lifecycle hold stays in place for the whole wipe.
    auto hold = co_await SignalService::_lifecycle();
    // The kept store goes first: nothing may write the file or use the old keys after this.
    if (auto kept = SignalService::_dropInstance())
        co_await kept->m_store->_close();

    // The secure keys go before the files, so a failed file deletion still leaves no identity
    // behind.
    co_await _secureDelete(keyPairKey);
    co_await _secureDelete(registrationIdKey);
    co_await _secureDelete(deviceIdKey);

    const QString path = databasePath();
    // The main file and its journal, WAL and shared-memory companions; missing files are skipped.
    // The first one that cannot be removed throws, and the files after it are left.
    for (const QString &suffix :
        { QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm") }) {
        QFile file(path + suffix);
        if (file.exists() && !file.remove())
            throw StateError(
                QStringLiteral("Signal store: cannot delete %1: %2").arg(file.fileName(), file.errorString()));
    }
}

QCoro::Task<void> PersistentSignalStore::_close()
{
    // The shared pointer keeps the store alive until the job has run.
    auto self = shared_from_this();
    auto work = [raw = self.get()] {
        if (raw->m_db) {
            sqlite3_close_v2(raw->m_db);
            // With m_db cleared, any later worker-side call throws "Signal store is closed" from
            // db().
            raw->m_db = nullptr;
        }
    };
    co_await runOnWorker(m_worker, std::move(work));
}

QCoro::Task<std::optional<QString>> PersistentSignalStore::_secureRead(QString key)
{
    co_return co_await SecureStore::instance()->read(key);
}

QCoro::Task<void> PersistentSignalStore::_secureWrite(QString key, QString value)
{
    co_await SecureStore::instance()->write(key, value);
}

QCoro::Task<void> PersistentSignalStore::_secureDelete(QString key)
{
    co_await SecureStore::instance()->remove(key);
}

// ---- worker side

sqlite3 *PersistentSignalStore::db() const
{
    // Every worker-side query goes through this, so nothing runs against a closed store.
    if (!m_db)
        throw StateError(QStringLiteral("Signal store is closed"));
    return m_db;
}

void PersistentSignalStore::exec(const char *sql)
{
    sqlite3 *handle = db();
    if (sqlite3_exec(handle, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        failSql(handle, sql);
}

std::optional<QByteArray> PersistentSignalStore::selectBlob(const char *sql, const QString &key)
{
    // Only the first row is read; the tables here key on a primary key, so a match is unique.
    Statement query(db(), sql);
    query.bind(1, key);
    if (!query.step())
        return std::nullopt;
    return query.blob(0);
}

std::optional<QByteArray> PersistentSignalStore::selectBlob(const char *sql, int64_t id)
{
    Statement query(db(), sql);
    query.bind(1, id);
    if (!query.step())
        return std::nullopt;
    return query.blob(0);
}

void PersistentSignalStore::writeBlob(const char *sql, const QString &key, const QByteArray &blob)
{
    Statement write(db(), sql);
    write.bind(1, key);
    write.bind(2, blob);
    // The one step either finishes the write or throws.
    write.step();
}

void PersistentSignalStore::deleteById(const char *sql, int64_t id)
{
    Statement remove(db(), sql);
    remove.bind(1, id);
    remove.step();
}

bool PersistentSignalStore::containsSessionNow(const QString &key)
{
    Statement query(db(), "SELECT 1 FROM sessions WHERE address = ? LIMIT 1");
    query.bind(1, key);
    return query.step();
}

bool PersistentSignalStore::saveIdentityNow(const QString &key, ec_public_key *identityKey)
{
    // A null key writes nothing and reports no earlier identity.
    if (!identityKey)
        return false;
    // Returns whether the address already had an identity, which is replaced either way.
    const bool existed = selectBlob("SELECT identity_key FROM trusted_identities WHERE address = ?", key).has_value();
    writeBlob("INSERT OR REPLACE INTO trusted_identities (address, identity_key) VALUES (?, ?)", key,
        serializePublicKey(identityKey));
    return existed;
}

bool PersistentSignalStore::isTrustedIdentityNow(const QString &key, ec_public_key *identityKey)
{
    if (!identityKey)
        return false;
    const auto stored = selectBlob("SELECT identity_key FROM trusted_identities WHERE address = ?", key);
    if (!stored)
        return true; // the first identity seen for an address is trusted
    // The stored key is decoded and serialized again, so both sides are compared in the library's
    // serialized form; a damaged stored key throws.
    const auto storedKey = decodePublicKey(*stored, m_signalContext);
    return serializePublicKey(storedKey.get()) == serializePublicKey(identityKey);
}

SignalRef<session_pre_key> PersistentSignalStore::loadPreKeyNow(uint32_t id)
{
    const auto blob = selectBlob("SELECT record FROM prekeys WHERE id = ?", int64_t(id));
    if (!blob)
        throw SignalProtocolError(SG_ERR_INVALID_KEY_ID, QStringLiteral("No prekey with id %1").arg(id));
    SignalRef<session_pre_key> record;
    // Deserializing into a record surfaces a corrupt row as a library error code.
    const int rc = session_pre_key_deserialize(
        record.out(), reinterpret_cast<const uint8_t *>(blob->constData()), size_t(blob->size()), m_signalContext);
    if (rc < 0)
        failLibrary(rc);
    return record;
}

SignalRef<session_signed_pre_key> PersistentSignalStore::loadSignedPreKeyNow(uint32_t id)
{
    const auto blob = selectBlob("SELECT record FROM signed_prekeys WHERE id = ?", int64_t(id));
    if (!blob)
        throw SignalProtocolError(SG_ERR_INVALID_KEY_ID, QStringLiteral("No signed prekey %1").arg(id));
    SignalRef<session_signed_pre_key> record;
    const int rc = session_signed_pre_key_deserialize(
        record.out(), reinterpret_cast<const uint8_t *>(blob->constData()), size_t(blob->size()), m_signalContext);
    if (rc < 0)
        failLibrary(rc);
    return record;
}

PendingPlaintext PersistentSignalStore::_keepPlaintextNow(
    std::optional<int64_t> envelopeId, const QByteArray &message, const QString &plaintext)
{
    // A repeated envelope id breaks the UNIQUE constraint, and step() throws StateError.
    Statement insert(db(),
        "INSERT INTO pending_plaintexts (envelope_id, message, plaintext, stored, created_at) VALUES (?, ?, ?, 0, ?)");
    if (envelopeId)
        insert.bind(1, *envelopeId);
    else
        insert.bindNull(1);
    // The message bytes are stored as UTF-8 text.
    insert.bind(2, QString::fromUtf8(message));
    insert.bind(3, plaintext);
    insert.bind(4, int64_t(QDateTime::currentMSecsSinceEpoch()));
    insert.step();
    // The row id is read from the same connection right after the insert.
    return { sqlite3_last_insert_rowid(db()), envelopeId, message, plaintext, false };
}

QList<PendingPlaintext> PersistentSignalStore::selectPendingNow(const char *sql, std::optional<int64_t> envelopeId)
{
    Statement query(db(), sql);
    // A parameter is bound only when an envelope id is given, since pendingInOrder has none.
    if (envelopeId)
        query.bind(1, *envelopeId);
    QList<PendingPlaintext> rows;
    while (query.step()) {
        PendingPlaintext row;
        row.rowId = query.int64(0);
        if (!query.isNull(1))
            row.envelopeId = query.int64(1);
        // A message cleared by markPlaintextStored reads back as empty.
        row.message = query.text(2).toUtf8();
        row.plaintext = query.text(3);
        row.stored = query.integer(4) != 0;
        rows.append(row);
    }
    return rows;
}

void PersistentSignalStore::setStoreError(const QString &message)
{
    m_storeError = message;
}

QString PersistentSignalStore::_takeStoreError()
{
    // Taking the message clears it, so each error is reported once.
    return std::exchange(m_storeError, QString());
}

// ---- the asynchronous store operations

QCoro::Task<SignalRef<session_record>> PersistentSignalStore::loadSession(SignalAddress address)
{
    auto self = shared_from_this();
    auto work = [raw = self.get(), address] {
        // Unlike the library callback, a missing row gives a new, empty record instead of "not
        // found".
        const auto blob = raw->selectBlob("SELECT record FROM sessions WHERE address = ?", _addrKey(address));
        SignalRef<session_record> record;
        const int rc = blob
            ? session_record_deserialize(record.out(), reinterpret_cast<const uint8_t *>(blob->constData()),
                size_t(blob->size()), raw->m_signalContext)
            : session_record_create(record.out(), nullptr, raw->m_signalContext);
        if (rc < 0)
            failLibrary(rc);
        return record;
    };
    co_return co_await runOnWorker(m_worker, std::move(work));
}

QCoro::Task<void> PersistentSignalStore::storeSession(SignalAddress address, SignalRef<session_record> record)
{
    auto self = shared_from_this();
    auto work = [raw = self.get(), address, record] {
        // A null record throws instead of storing nothing.
        if (!record)
            throw StateError(QStringLiteral("Signal store: no session record to store"));
        signal_buffer *serialized = nullptr;
        const int rc = session_record_serialize(&serialized, record.get());
        SignalBuffer owner(serialized);
        if (rc < 0)
            failLibrary(rc);
        raw->writeBlob("INSERT OR REPLACE INTO sessions (address, record) VALUES (?, ?)", _addrKey(address),
            toByteArray(serialized));
    };
    co_await runOnWorker(m_worker, std::move(work));
}

QCoro::Task<bool> PersistentSignalStore::containsSession(SignalAddress address)
{
    auto self = shared_from_this();
    auto work = [raw = self.get(), address] { return raw->containsSessionNow(_addrKey(address)); };
    co_return co_await runOnWorker(m_worker, std::move(work));
}

QCoro::Task<SignalRef<session_pre_key>> PersistentSignalStore::loadPreKey(uint32_t id)
{
    auto self = shared_from_this();
    auto work = [raw = self.get(), id] { return raw->loadPreKeyNow(id); };
    co_return co_await runOnWorker(m_worker, std::move(work));
}

QCoro::Task<void> PersistentSignalStore::removePreKey(uint32_t id)
{
    auto self = shared_from_this();
    auto work = [raw = self.get(), id] { raw->deleteById("DELETE FROM prekeys WHERE id = ?", int64_t(id)); };
    co_await runOnWorker(m_worker, std::move(work));
}

QCoro::Task<SignalRef<session_signed_pre_key>> PersistentSignalStore::loadSignedPreKey(uint32_t id)
{
    auto self = shared_from_this();
    auto work = [raw = self.get(), id] { return raw->loadSignedPreKeyNow(id); };
    co_return co_await runOnWorker(m_worker, std::move(work));
}

QCoro::Task<SignalRef<ratchet_identity_key_pair>> PersistentSignalStore::getIdentityKeyPair()
{
    // A named copy: GCC 12 moves from a member named in co_return.
    SignalRef<ratchet_identity_key_pair> pair = m_identityKeyPair;
    co_return pair;
}

QCoro::Task<uint32_t> PersistentSignalStore::getLocalRegistrationId()
{
    // Read directly without the worker, like the key pair above.
    co_return m_registrationId;
}

QCoro::Task<bool> PersistentSignalStore::saveIdentity(SignalAddress address, SignalRef<ec_public_key> identityKey)
{
    auto self = shared_from_this();
    auto work = [raw = self.get(), address, identityKey] {
        return raw->saveIdentityNow(_addrKey(address), identityKey.get());
    };
    co_return co_await runOnWorker(m_worker, std::move(work));
}

QCoro::Task<bool> PersistentSignalStore::isTrustedIdentity(SignalAddress address, SignalRef<ec_public_key> identityKey)
{
    auto self = shared_from_this();
    auto work = [raw = self.get(), address, identityKey] {
        return raw->isTrustedIdentityNow(_addrKey(address), identityKey.get());
    };
    co_return co_await runOnWorker(m_worker, std::move(work));
}

QCoro::Task<QList<PendingPlaintext>> PersistentSignalStore::pendingPlaintexts()
{
    auto self = shared_from_this();
    auto work = [raw = self.get()] {
        return raw->selectPendingNow(pendingInOrder, std::nullopt);
    };
    co_return co_await runOnWorker(m_worker, std::move(work));
}

QCoro::Task<std::optional<PendingPlaintext>> PersistentSignalStore::pendingPlaintext(int64_t envelopeId)
{
    auto self = shared_from_this();
    auto work = [raw = self.get(), envelopeId]() -> std::optional<PendingPlaintext> {
        const QList<PendingPlaintext> rows = raw->selectPendingNow(pendingOfEnvelope, envelopeId);
        if (rows.isEmpty())
            return std::nullopt;
        // UNIQUE on envelope_id means there is at most one row, so the first is the only one.
        return rows.first();
    };
    co_return co_await runOnWorker(m_worker, std::move(work));
}

QCoro::Task<void> PersistentSignalStore::markPlaintextStored(int64_t rowId)
{
    auto self = shared_from_this();
    auto work = [raw = self.get(), rowId] {
        Statement update(
            raw->db(), "UPDATE pending_plaintexts SET stored = 1, message = NULL, plaintext = NULL WHERE id = ?");
        update.bind(1, rowId);
        update.step();
    };
    co_await runOnWorker(m_worker, std::move(work));
}

QCoro::Task<void> PersistentSignalStore::removePendingPlaintext(int64_t rowId)
{
    auto self = shared_from_this();
    // Removes the row whatever its stored flag; deleting a missing id still succeeds.
    auto work = [raw = self.get(), rowId] { raw->deleteById("DELETE FROM pending_plaintexts WHERE id = ?", rowId); };
    co_await runOnWorker(m_worker, std::move(work));
}

} // namespace moxil
