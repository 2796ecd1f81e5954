/*
 * Keeps one process-wide SignalService behind a first-in-first-out lifecycle gate and runs every
 * decryption on the store's worker inside one SQLite transaction. instance() returns the kept
 * service, or takes the gate and opens the store; a caller that waited for the gate finds the
 * instance its predecessor stored. _lifecycle() hands out a SignalLifecycleHold, and destroying it
 * passes the gate to the next waiter on that waiter's own thread. decryptAndKeep writes the
 * plaintext row in the same transaction as the session change, so a failure at any step rolls both
 * back.
 */
#include "data/datasources/signal/signal_service.h"

#include "core/utils/errors.h"
#include "data/datasources/signal/persistent_signal_store.h"
#include "data/datasources/signal/signal_protocol_error.h"
#include "data/datasources/signal/signal_worker.h"
#include "platform/preferences.h"

#include <protocol.h>
#include <session_cipher.h>

#include <QCoreApplication>
#include <QPointer>
#include <QStringDecoder>

#include <coroutine>
#include <deque>
#include <mutex>

namespace moxil {

namespace {

// A first-in-first-out async lock: opening and wiping take turns; waiters resume on their own thread.
struct LifecycleGate {
    // Guards busy, waiters and instance; every read or write of them takes it.
    std::mutex mutex;
    // True while some holder owns the gate, including during a hand-off to a queued waiter.
    bool busy = false;
    struct Waiter {
        std::coroutine_handle<> handle;
        // A QObject created on the waiting thread, so a queued call to it resumes the coroutine
        // there.
        QPointer<QObject> context;
    };
    std::deque<Waiter> waiters;
    // The service shared by all callers; _dropInstance empties it so the next instance() opens
    // again.
    std::shared_ptr<SignalService> instance;
};

LifecycleGate &gate()
{
    static LifecycleGate g;
    return g;
}

struct GateAwaiter {
    // Takes a free gate at once without suspending.
    bool await_ready()
    {
        std::lock_guard lock(gate().mutex);
        if (gate().busy)
            return false;
        gate().busy = true;
        return true;
    }
    // Checks again under the lock, because the gate may have been released after await_ready;
    // returning false resumes immediately with the gate taken.
    bool await_suspend(std::coroutine_handle<> handle)
    {
        std::lock_guard lock(gate().mutex);
        if (!gate().busy) { // released meanwhile
            gate().busy = true;
            return false;
        }
        auto *context = new QObject();
        gate().waiters.push_back({ handle, context });
        return true;
    }
    void await_resume() { }
};

// Leaves busy set when a waiter exists, so a newcomer in await_ready cannot get in ahead of the
// queue.
void releaseGate()
{
    LifecycleGate::Waiter next;
    {
        std::lock_guard lock(gate().mutex);
        if (gate().waiters.empty()) {
            gate().busy = false;
            return;
        }
        next = gate().waiters.front(); // the gate passes straight to it
        gate().waiters.pop_front();
    }
    QObject *context = next.context;
    // The resume is queued to the waiter's thread and runs outside the lock; the context object is
    // freed from inside that call.
    QMetaObject::invokeMethod(
        context,
        [next, context] {
            context->deleteLater();
            next.handle.resume();
        },
        Qt::QueuedConnection);
}

} // namespace

// A shared_ptr to it keeps the gate held until the last copy is destroyed, and that destruction
// releases the gate exactly once.
class SignalLifecycleHold {
public:
    SignalLifecycleHold() = default;
    SignalLifecycleHold(const SignalLifecycleHold &) = delete;
    SignalLifecycleHold &operator=(const SignalLifecycleHold &) = delete;
    ~SignalLifecycleHold() { releaseGate(); }
};

SignalService::SignalService(std::shared_ptr<PersistentSignalStore> store)
    : m_store(std::move(store))
{
}

QCoro::Task<std::shared_ptr<SignalLifecycleHold>> SignalService::_lifecycle()
{
    co_await GateAwaiter {};
    co_return std::make_shared<SignalLifecycleHold>();
}

// Taken out under the lock and returned, so the caller decides when the old service, and with it
// the store, is released.
std::shared_ptr<SignalService> SignalService::_dropInstance()
{
    std::lock_guard lock(gate().mutex);
    return std::exchange(gate().instance, nullptr);
}

// A fast path that never touches the gate when a service is already kept.
QCoro::Task<std::shared_ptr<SignalService>> SignalService::instance()
{
    // Copies, never `co_return gate().instance`: GCC 12 moves from an object named in co_return.
    std::shared_ptr<SignalService> kept;
    {
        std::lock_guard lock(gate().mutex);
        kept = gate().instance;
    }
    if (kept)
        co_return kept;
    // The hold lives until this coroutine returns, so concurrent first callers queue here behind a
    // single opening.
    auto hold = co_await _lifecycle();
    {
        std::lock_guard lock(gate().mutex);
        kept = gate().instance; // opened by the call we waited for
    }
    if (kept)
        co_return kept;
    // A failed opening throws from here and keeps nothing, so the next call opens again.
    auto store = co_await PersistentSignalStore::open();
    // Built with new because the constructor is private, which make_shared cannot reach.
    std::shared_ptr<SignalService> service(new SignalService(std::move(store)));
    std::lock_guard lock(gate().mutex);
    gate().instance = service;
    co_return service;
}

QCoro::Task<qint64> SignalService::myDeviceRowId()
{
    const auto rowId = Preferences::getInt(QStringLiteral("signal_device_row_id"));
    if (!rowId)
        throw StateError(QStringLiteral("Signal device not registered \u2014 call initialise() first"));
    co_return *rowId;
}

namespace {

// Prefers the store's own text, such as "No prekey with id 5", over the generic one for the code;
// reading it also clears it.
[[noreturn]] void failDecryption(PersistentSignalStore &store, int code)
{
    const QString storeError = store._takeStoreError();
    throw SignalProtocolError(code, storeError.isEmpty() ? SignalProtocolError::describe(code) : storeError);
}

struct CipherFree {
    void operator()(session_cipher *cipher) const { session_cipher_free(cipher); }
};

// The whole decryption, on the store's worker, inside the caller's transaction: a message that fails at
// any step (including the UTF-8 check) leaves no identity, session or pre-key change behind.
QString decryptInTransaction(PersistentSignalStore &store, int cipherType, const QByteArray &ciphertext,
    const QByteArray &name, int32_t deviceId)
{
    {
        // Clears text left by an earlier failure, so a later error never reports a stale store
        // message.
        store._takeStoreError();
        const signal_protocol_address address = { name.constData(), size_t(name.size()), deviceId };
        session_cipher *rawCipher = nullptr;
        int rc = session_cipher_create(&rawCipher, store._storeContext(), &address, store._signalContext());
        // Owned right after creation, so each throw below frees the cipher.
        std::unique_ptr<session_cipher, CipherFree> cipher(rawCipher);
        if (rc < 0)
            failDecryption(store, rc);

        const auto *bytes = reinterpret_cast<const uint8_t *>(ciphertext.constData());
        const auto length = size_t(ciphertext.size());
        signal_buffer *rawPlaintext = nullptr;
        // CIPHERTEXT_PREKEY_TYPE marks a pre-key message; every other type is parsed as an
        // ordinary Signal message.
        if (cipherType == CIPHERTEXT_PREKEY_TYPE) {
            SignalRef<pre_key_signal_message> message;
            rc = pre_key_signal_message_deserialize(message.out(), bytes, length, store._signalContext());
            if (rc < 0)
                failDecryption(store, rc);
            rc = session_cipher_decrypt_pre_key_signal_message(cipher.get(), message.get(), nullptr, &rawPlaintext);
        } else {
            SignalRef<signal_message> message;
            rc = signal_message_deserialize(message.out(), bytes, length, store._signalContext());
            if (rc < 0)
                failDecryption(store, rc);
            rc = session_cipher_decrypt_signal_message(cipher.get(), message.get(), nullptr, &rawPlaintext);
        }
        // Owned before rc is checked, so a buffer is released even when decryption fails; the
        // release zeroes its bytes.
        SignalBuffer plaintext(rawPlaintext);
        if (rc < 0)
            failDecryption(store, rc);

        // Strict: malformed UTF-8 is an error, a leading byte-order mark stays part of the text.
        QStringDecoder decoder(
            QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        QString text = decoder.decode(QByteArrayView(toByteArray(plaintext.get())));
        // Throwing here rolls back the transaction although the library succeeded, so the session
        // change and the used message key are not committed.
        if (decoder.hasError())
            throw SignalProtocolError(SG_ERR_INVALID_MESSAGE, QStringLiteral("Decrypted message is not valid UTF-8"));
        return text;
    }
}

QByteArray decodeCiphertext(const QString &base64)
{
    // Any invalid character aborts decoding. Non-Latin-1 characters do not survive toLatin1 as
    // themselves, so they fail as well.
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw SignalProtocolError(SG_ERR_INVALID_MESSAGE, QStringLiteral("Ciphertext is not valid Base64"));
    return *decoded;
}

} // namespace

// Base64 is checked on the caller's thread, so a malformed ciphertext fails before any work
// reaches the store.
QCoro::Task<QString> SignalService::decryptEnvelope(
    int cipherType, QString ciphertextBase64, int senderDeviceId, qint64 senderUserId)
{
    const QByteArray ciphertext = decodeCiphertext(ciphertextBase64);
    // The protocol name is the sender's user id in decimal; for example, 42 gives "42".
    const QByteArray name = QByteArray::number(senderUserId);

    auto store = m_store; // kept alive until the worker is done, even if the instance is wiped meanwhile
    // Holds a raw pointer; the shared_ptr named store in this frame keeps the store alive until
    // the worker has finished.
    auto work = [raw = store.get(), cipherType, ciphertext, name, senderDeviceId] {
        return raw->_inTransaction(
            [&] { return decryptInTransaction(*raw, cipherType, ciphertext, name, senderDeviceId); });
    };
    co_return co_await runOnWorker(store->_worker(), std::move(work));
}

QCoro::Task<PendingPlaintext> SignalService::decryptAndKeep(int cipherType, QString ciphertextBase64,
    int senderDeviceId, qint64 senderUserId, std::optional<qint64> envelopeId, QByteArray message)
{
    const QByteArray ciphertext = decodeCiphertext(ciphertextBase64);
    const QByteArray name = QByteArray::number(senderUserId);

    auto store = m_store;
    auto work = [raw = store.get(), cipherType, ciphertext, name, senderDeviceId, envelopeId, message] {
        return raw->_inTransaction([&] {
            // A throw from here or from _keepPlaintextNow rolls back both the session change and
            // the row.
            const QString text = decryptInTransaction(*raw, cipherType, ciphertext, name, senderDeviceId);
            // Committed with the session change, or not at all.
            return raw->_keepPlaintextNow(envelopeId, message, text);
        });
    };
    co_return co_await runOnWorker(store->_worker(), std::move(work));
}

} // namespace moxil
