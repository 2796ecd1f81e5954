// Decrypting the ordinary messages of one Signal session: 1,000 messages per iteration, through
// SignalService::decryptEnvelope (worker hop, SQLite transaction, session record load and store).
// The sender is libsignal-protocol-c itself over an in-memory store; the receiver is the real store in a
// temporary folder, with an in-memory secure store so that no keyring is needed.

#include "core/db/database_paths.h"
#include "core/utils/exit_joined_pools.h"
#include "data/datasources/signal/openssl_crypto_provider.h"
#include "data/datasources/signal/persistent_signal_store.h"
#include "data/datasources/signal/signal_service.h"
#include "platform/secure_store.h"

#include <key_helper.h>
#include <protocol.h>
#include <ratchet.h>
#include <session_builder.h>
#include <session_cipher.h>
#include <session_pre_key.h>
#include <session_record.h>
#include <session_state.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

using namespace moxil;

namespace {

// Each timed iteration starts from a wiped receiver store, so every batch decrypts against a
// brand-new session. The Sender drives libsignal: it writes a signed pre-key and a one-time
// pre-key straight into the receiver's SQLite tables, then builds its session from a bundle of
// those keys. Before timing resumes, the first message, which still carries the pre-key setup, is
// decrypted, and the sender is acknowledged, so the timed batch holds only ordinary messages. The
// coroutine helpers block on the service's tasks and turn a failed task into std::runtime_error,
// so setup errors stop the benchmark instead of hanging it.
constexpr int messagesPerIteration = 1000;

// Keeps secrets in a plain hash for the process's lifetime: write overwrites an existing key, read
// yields nullopt for an unknown key, and remove of an unknown key does nothing.
class MemorySecureStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const auto it = m_values.constFind(key);
        co_return it == m_values.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        m_values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        m_values.remove(key);
        co_return;
    }

private:
    QHash<QString, QString> m_values;
};

// QCoro::waitFor never returns for a task that throws: settle the task first.
template<typename T> QCoro::Task<std::pair<std::optional<T>, std::string>> settle(QCoro::Task<T> task)
{
    try {
        // Either the value with an empty message or nullopt with the exception's text; only
        // std::exception and its subclasses are caught here.
        co_return std::pair<std::optional<T>, std::string>(co_await task, std::string());
    } catch (const std::exception &error) {
        co_return std::pair<std::optional<T>, std::string>(std::nullopt, error.what());
    }
}

// Blocks until the task settles and rethrows any caught failure as std::runtime_error with the
// same message.
template<typename T> T run(QCoro::Task<T> task)
{
    auto [value, error] = QCoro::waitFor(settle(std::move(task)));
    if (!value)
        throw std::runtime_error(error);
    return std::move(*value);
}

QCoro::Task<std::string> settleVoid(QCoro::Task<void> task)
{
    try {
        co_await task;
    } catch (const std::exception &error) {
        // The trailing space keeps the result non-empty even when what() is empty, because run
        // below treats only an empty string as success: what() "" becomes " ".
        co_return std::string(error.what()).append(" ");
    }
    co_return std::string();
}

void run(QCoro::Task<void> task)
{
    const std::string error = QCoro::waitFor(settleVoid(std::move(task)));
    if (!error.empty())
        throw std::runtime_error(error);
}

// Only negative codes count as failure; zero and positive results pass, such as the 1 that a found
// session load returns.
void check(int rc, const char *what)
{
    if (rc < 0)
        throw std::runtime_error(std::string(what) + " failed: " + std::to_string(rc));
}

// Copies the buffer's bytes, so the caller still owns the signal_buffer and must free it, as
// startSession does after each insert.
QByteArray bytes(const signal_buffer *buffer)
{
    return QByteArray(
        reinterpret_cast<const char *>(signal_buffer_const_data(buffer)), qsizetype(signal_buffer_len(buffer)));
}

// Opens a separate connection to the receiver's database for each row; the id binds to the first
// placeholder and the blob to the second. SQLITE_TRANSIENT makes SQLite take its own copy of the
// blob. Any step result other than SQLITE_DONE throws.
void insertRow(const char *sql, uint32_t id, const QByteArray &blob)
{
    sqlite3 *db = nullptr;
    sqlite3_open(PersistentSignalStore::databasePath().toUtf8().constData(), &db);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    sqlite3_bind_int64(stmt, 1, id);
    sqlite3_bind_blob(stmt, 2, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (rc != SQLITE_DONE)
        throw std::runtime_error("cannot place a pre-key");
}

// The sending side: one identity and its sessions, in memory.
class Sender {
public:
    // Every callback reaches this object through user_data or the context's user data, so a Sender
    // must stay at one address while its store is in use.
    Sender()
    {
        check(signal_context_create(&m_context, this), "context");
        signal_context_set_crypto_provider(m_context, &opensslCryptoProvider());
        check(signal_protocol_key_helper_generate_identity_key_pair(&m_identity, m_context), "identity");
        check(signal_protocol_key_helper_generate_registration_id(&m_registrationId, 0, m_context), "id");
        check(signal_protocol_store_context_create(&m_store, m_context), "store");

        signal_protocol_session_store sessions {};
        // Returns 1 with a fresh buffer holding a copy of the stored record, or 0 when the address
        // has no session; no user record is ever given.
        sessions.load_session_func = [](signal_buffer **record, signal_buffer **user, const signal_protocol_address *a,
                                         void *self) {
            auto &map = static_cast<Sender *>(self)->m_sessions;
            *user = nullptr;
            const auto it = map.find(key(a));
            if (it == map.end())
                return 0;
            *record = signal_buffer_create(reinterpret_cast<const uint8_t *>(it->second.data()), it->second.size());
            return 1;
        };
        // Replaces whatever record the address had; the user-record arguments are ignored.
        sessions.store_session_func
            = [](const signal_protocol_address *a, uint8_t *record, size_t len, uint8_t *, size_t, void *self) {
                  static_cast<Sender *>(self)->m_sessions[key(a)] = std::string(reinterpret_cast<char *>(record), len);
                  return 0;
              };
        sessions.contains_session_func = [](const signal_protocol_address *a, void *self) {
            return static_cast<Sender *>(self)->m_sessions.count(key(a)) ? 1 : 0;
        };
        sessions.user_data = this;
        signal_protocol_identity_key_store identities {};
        identities.get_identity_key_pair = [](signal_buffer **pub, signal_buffer **priv, void *self) {
            auto *pair = static_cast<Sender *>(self)->m_identity;
            ec_public_key_serialize(pub, ratchet_identity_key_pair_get_public(pair));
            return ec_private_key_serialize(priv, ratchet_identity_key_pair_get_private(pair));
        };
        identities.get_local_registration_id = [](void *self, uint32_t *id) {
            *id = static_cast<Sender *>(self)->m_registrationId;
            return 0;
        };
        // Accepts every remote identity without saving it, and treats every one as trusted.
        identities.save_identity = [](const signal_protocol_address *, uint8_t *, size_t, void *) { return 0; };
        identities.is_trusted_identity = [](const signal_protocol_address *, uint8_t *, size_t, void *) { return 1; };
        identities.user_data = this;
        // Left without callbacks: the sender only encrypts and builds sessions from bundles, so
        // its own pre-key stores are never consulted.
        signal_protocol_pre_key_store preKeys {};
        signal_protocol_signed_pre_key_store signedPreKeys {};
        signal_protocol_store_context_set_session_store(m_store, &sessions);
        signal_protocol_store_context_set_identity_key_store(m_store, &identities);
        signal_protocol_store_context_set_pre_key_store(m_store, &preKeys);
        signal_protocol_store_context_set_signed_pre_key_store(m_store, &signedPreKeys);
    }
    ~Sender()
    {
        // Destroyed in reverse order of creation; the context is released last because the store
        // context and the key pair were created against it.
        signal_protocol_store_context_destroy(m_store);
        SIGNAL_UNREF(m_identity);
        signal_context_destroy(m_context);
    }

    // Places fresh pre-keys in the receiver's store and starts a session from their bundle.
    void startSession(PersistentSignalStore &receiver)
    {
        // The signed pre-key is signed with the receiver's own identity pair, so the bundle
        // verifies against the identity the receiver's store reports.
        auto identity = run(receiver.getIdentityKeyPair());
        const uint32_t registrationId = run(receiver.getLocalRegistrationId());
        session_signed_pre_key *signedPreKey = nullptr;
        check(
            signal_protocol_key_helper_generate_signed_pre_key(&signedPreKey, identity.get(), 1, 0, m_context), "spk");
        ec_key_pair *preKeyPair = nullptr;
        check(curve_generate_key_pair(m_context, &preKeyPair), "pre-key");
        session_pre_key *preKey = nullptr;
        check(session_pre_key_create(&preKey, 1, preKeyPair), "pre-key record");

        signal_buffer *record = nullptr;
        session_signed_pre_key_serialize(&record, signedPreKey);
        // Both rows use id 1, which the wipe at the start of each iteration leaves free.
        insertRow("INSERT INTO signed_prekeys (id, record) VALUES (?, ?)", 1, bytes(record));
        signal_buffer_free(record);
        session_pre_key_serialize(&record, preKey);
        insertRow("INSERT INTO prekeys (id, record) VALUES (?, ?)", 1, bytes(record));
        signal_buffer_free(record);

        session_pre_key_bundle *bundle = nullptr;
        // Arguments in order: registration id, device 1, pre-key id 1 with its public key, signed
        // pre-key id 1 with its public key and signature, and the receiver's identity public key.
        check(session_pre_key_bundle_create(&bundle, registrationId, 1, 1, ec_key_pair_get_public(preKeyPair), 1,
                  ec_key_pair_get_public(session_signed_pre_key_get_key_pair(signedPreKey)),
                  session_signed_pre_key_get_signature(signedPreKey),
                  session_signed_pre_key_get_signature_len(signedPreKey),
                  ratchet_identity_key_pair_get_public(identity.get())),
            "bundle");
        // Dropping the previous iteration's session makes the builder start a new one against the
        // freshly wiped receiver.
        m_sessions.clear();
        session_builder *builder = nullptr;
        check(session_builder_create(&builder, m_store, &m_address, m_context), "builder");
        check(session_builder_process_pre_key_bundle(builder, bundle), "process bundle");
        session_builder_free(builder);
        SIGNAL_UNREF(bundle);
        SIGNAL_UNREF(preKey);
        SIGNAL_UNREF(preKeyPair);
        SIGNAL_UNREF(signedPreKey);
    }

    // Encrypts one message; returns its cipher type and Base64 body.
    std::pair<int, QString> encrypt(const QByteArray &text)
    {
        session_cipher *cipher = nullptr;
        // A new cipher on each call reads the current session from the store and writes back the
        // advanced chain, so consecutive calls yield consecutive messages.
        check(session_cipher_create(&cipher, m_store, &m_address, m_context), "cipher");
        ciphertext_message *message = nullptr;
        check(session_cipher_encrypt(
                  cipher, reinterpret_cast<const uint8_t *>(text.constData()), size_t(text.size()), &message),
            "encrypt");
        std::pair<int, QString> result(ciphertext_message_get_type(message),
            QString::fromLatin1(bytes(ciphertext_message_get_serialized(message)).toBase64()));
        SIGNAL_UNREF(message);
        session_cipher_free(cipher);
        return result;
    }

    // What the sender does once the receiver has answered: later messages are ordinary ones.
    void acknowledge()
    {
        session_record *record = nullptr;
        check(signal_protocol_session_load_session(m_store, &record, &m_address), "load session");
        session_state_clear_unacknowledged_pre_key_message(session_record_get_state(record));
        check(signal_protocol_session_store_session(m_store, &m_address, record), "store session");
        SIGNAL_UNREF(record);
    }

private:
    static std::string key(const signal_protocol_address *a)
    {
        // Session map key, for example "receiver:1" for the address below.
        return std::string(a->name, a->name_len) + ":" + std::to_string(a->device_id);
    }

    signal_context *m_context = nullptr;
    signal_protocol_store_context *m_store = nullptr;
    ratchet_identity_key_pair *m_identity = nullptr;
    uint32_t m_registrationId = 0;
    std::map<std::string, std::string> m_sessions;
    // Declared before m_address, which points into it, so it is initialised first.
    const char *m_name = "receiver";
    signal_protocol_address m_address { m_name, std::strlen(m_name), 1 };
};

void BM_DecryptOrdinaryMessages(benchmark::State &state)
{
    QTemporaryDir dir;
    // The database directory and the secure store must be in place before the service and its
    // store are first created in the loop.
    setDatabasesDirectory(dir.path());
    SecureStore::setInstance(std::make_shared<MemorySecureStore>());
    Sender sender;
    const QByteArray text("A direct message of a typical length, with a few words in it: see you at the square.");

    for (auto _ : state) {
        state.PauseTiming();
        run(PersistentSignalStore::wipe());
        auto service = run(SignalService::instance());
        // Needs the service's store to exist first, since insertRow writes into its tables at the
        // store's database path.
        sender.startSession(*service->store());
        // This first message still carries the pre-key setup; the sender acknowledges only after
        // encrypting it.
        const auto first = sender.encrypt(text);
        sender.acknowledge();
        std::vector<std::pair<int, QString>> messages;
        messages.reserve(messagesPerIteration);
        for (int i = 0; i < messagesPerIteration; ++i)
            messages.push_back(sender.encrypt(text));
        // Decrypting the pre-key message untimed creates the receiver's session and uses up
        // pre-key 1, so the timed loop measures only ordinary messages.
        run(service->decryptEnvelope(first.first, first.second, 1, 15));
        state.ResumeTiming();

        // Messages are decrypted in the order they were encrypted.
        for (const auto &[type, body] : messages)
            benchmark::DoNotOptimize(run(service->decryptEnvelope(type, body, 1, 15)));
    }
    // Five iterations of 1000 messages report 5000 items.
    state.SetItemsProcessed(state.iterations() * messagesPerIteration);
    // Clears the store and resets the global secure store and directory, so nothing outlives the
    // temporary folder.
    run(PersistentSignalStore::wipe());
    SecureStore::setInstance(nullptr);
    setDatabasesDirectory(QString());
}
// Wall-clock time is used because the decryption runs on a worker, which the main thread's CPU
// time would not include.
BENCHMARK(BM_DecryptOrdinaryMessages)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The pools are joined after the benchmarks finish, while the QCoreApplication still exists.
    moxil::joinExitJoinedPools();
    return 0;
}
