// Encrypted direct messages as "new_encrypted_message" hands them to DmRepository: cipher type, Base64 text and
// the Signal protobuf inside, against an encryption store that holds live sessions. A second store in its own
// folder plays the sender; at start-up it builds two sessions with this device from pre-key bundles:
//   - channel 3 (sender device 3): the device answered once, so it carries ordinary Signal messages;
//   - channel 4 (sender device 4): never answered, so every message is a pre-key message.
// Each input either sends raw text or bytes, or has the sender encrypt a fresh message and then damages it.
// Whatever arrives, nothing crashes or leaks, and an undamaged message with a showable text reaches the cache.
// A message the device did not take leaves its session as it was, so the sender's session is rewound too and
// the two stay in step however many damaged messages come.
//
// Input: byte mode % 4, then
//   0: cipher type byte, sender device byte, the "ciphertext" text as given;
//   1: cipher type byte, sender device byte, bytes that are Base64-encoded;
//   2/3 (channel 3/4): flags byte, plaintext up to NUL, then (position, xor) byte pairs applied to the message.
//      flags: 1 the other cipher type, 2 cut the message, 4 the other channel's device, 8 a reused envelope id,
//      16 the acknowledgement fails.

#include "messaging_stack.h"

#include "data/datasources/signal/openssl_crypto_provider.h"
#include "data/datasources/signal/persistent_signal_store.h"
#include "data/datasources/signal/signal_service.h"
#include "data/datasources/signal/signal_worker.h"

#include "fuzz_input.h"

#include <curve.h>
#include <key_helper.h>
#include <protocol.h>
#include <ratchet.h>
#include <session_builder.h>
#include <session_cipher.h>
#include <session_pre_key.h>
#include <session_record.h>
#include <signal_protocol.h>
#include <sqlite3.h>

#include <QDateTime>
#include <QStringDecoder>

#include <cstdlib>
#include <memory>

using namespace moxil;
using nlohmann::json;

namespace {

constexpr std::int64_t senderUserId = 15;
constexpr int answeredDevice = 3; // sender device of channel 3
constexpr int preKeyDevice = 4; // sender device of channel 4
const QString deviceName = QStringLiteral("1"); // how the sender names this device

fuzz::MessagingStack *stack = nullptr;
std::shared_ptr<PersistentSignalStore> sender;
std::shared_ptr<PersistentSignalStore> receiver;
int ackStatus = 200;
std::int64_t nextEnvelope = 1000;

void check(int rc, const char *what)
{
    if (rc < 0)
        fuzz::fail(what);
}

// The device (this client's store) as the sender addresses it: one address per channel.
int receiverDeviceOf(int channel)
{
    return channel == answeredDevice ? 1 : 2;
}

QByteArray serialized(const ec_public_key *key)
{
    signal_buffer *buffer = nullptr;
    check(ec_public_key_serialize(&buffer, key), "serialize a key");
    SignalBuffer owner(buffer);
    return toByteArray(buffer);
}

QByteArray serialized(const SignalRef<session_record> &record)
{
    signal_buffer *buffer = nullptr;
    check(session_record_serialize(&buffer, record.get()), "serialize a session");
    SignalBuffer owner(buffer);
    return toByteArray(buffer);
}

// A row placed in the client's store file beside the store's own connection, as a pre-key upload would have.
void placeRow(const char *sql, uint32_t id, const QByteArray &record)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(PersistentSignalStore::databasePath().toUtf8().constData(), &db) != SQLITE_OK)
        fuzz::fail("open the store file");
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        fuzz::fail(sqlite3_errmsg(db));
    sqlite3_bind_int64(statement, 1, id);
    sqlite3_bind_blob(statement, 2, record.constData(), int(record.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(statement) != SQLITE_DONE)
        fuzz::fail(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

struct Bundle {
    uint32_t registrationId = 0;
    QByteArray identity, signedPreKey, signature, preKey;
    uint32_t preKeyId = 0;
};

// Keys of the client's store for one channel: the signed pre-key (made once) and a one-time pre-key, both
// placed in its file.
Bundle makeBundle(signal_context *context, uint32_t preKeyId)
{
    static SignalRef<session_signed_pre_key> signedPreKey;
    const SignalRef<ratchet_identity_key_pair> identity = fuzz::await(receiver->getIdentityKeyPair());
    Bundle bundle;
    bundle.registrationId = fuzz::await(receiver->getLocalRegistrationId());
    bundle.identity = serialized(ratchet_identity_key_pair_get_public(identity.get()));
    if (!signedPreKey) {
        check(signal_protocol_key_helper_generate_signed_pre_key(
                  signedPreKey.out(), identity.get(), 1, uint64_t(QDateTime::currentMSecsSinceEpoch()), context),
            "make a signed pre-key");
        signal_buffer *record = nullptr;
        check(session_signed_pre_key_serialize(&record, signedPreKey.get()), "serialize a signed pre-key");
        SignalBuffer owner(record);
        placeRow("INSERT INTO signed_prekeys (id, record) VALUES (?, ?)", 1, toByteArray(record));
    }
    bundle.signedPreKey = serialized(ec_key_pair_get_public(session_signed_pre_key_get_key_pair(signedPreKey.get())));
    bundle.signature
        = QByteArray(reinterpret_cast<const char *>(session_signed_pre_key_get_signature(signedPreKey.get())),
            qsizetype(session_signed_pre_key_get_signature_len(signedPreKey.get())));
    SignalRef<ec_key_pair> pair;
    SignalRef<session_pre_key> preKey;
    check(curve_generate_key_pair(context, pair.out()), "make a key pair");
    check(session_pre_key_create(preKey.out(), preKeyId, pair.get()), "make a pre-key");
    signal_buffer *record = nullptr;
    check(session_pre_key_serialize(&record, preKey.get()), "serialize a pre-key");
    SignalBuffer owner(record);
    placeRow("INSERT INTO prekeys (id, record) VALUES (?, ?)", preKeyId, toByteArray(record));
    bundle.preKey = serialized(ec_key_pair_get_public(pair.get()));
    bundle.preKeyId = preKeyId;
    return bundle;
}

SignalRef<ec_public_key> publicKey(signal_context *context, const QByteArray &bytes)
{
    SignalRef<ec_public_key> key;
    check(curve_decode_point(
              key.out(), reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()), context),
        "decode a key");
    return key;
}

// The sender's side, on the sender store's worker like every use of its library context.
void startSession(int channel, Bundle bundle)
{
    auto work = [raw = sender.get(), channel, bundle] {
        signal_context *context = raw->_signalContext();
        const QByteArray name = deviceName.toUtf8();
        const signal_protocol_address address = { name.constData(), size_t(name.size()), receiverDeviceOf(channel) };
        SignalRef<session_pre_key_bundle> made;
        const SignalRef<ec_public_key> preKey = publicKey(context, bundle.preKey);
        const SignalRef<ec_public_key> signedPreKey = publicKey(context, bundle.signedPreKey);
        const SignalRef<ec_public_key> identity = publicKey(context, bundle.identity);
        check(
            session_pre_key_bundle_create(made.out(), bundle.registrationId, receiverDeviceOf(channel), bundle.preKeyId,
                preKey.get(), 1, signedPreKey.get(), reinterpret_cast<const uint8_t *>(bundle.signature.constData()),
                size_t(bundle.signature.size()), identity.get()),
            "make a bundle");
        session_builder *builder = nullptr;
        check(session_builder_create(&builder, raw->_storeContext(), &address, context), "make a session builder");
        const int rc = session_builder_process_pre_key_bundle(builder, made.get());
        session_builder_free(builder);
        check(rc, "process the bundle");
    };
    fuzz::await(runOnWorker(sender->_worker(), std::move(work)));
}

struct Sent {
    int type = 0;
    QByteArray bytes;
    QByteArray sessionBefore; // the sender's session record before this message, to rewind to
};

// The sender's session to rewind a channel to before its next message, when the device did not take the last.
QHash<int, QByteArray> rewindTo;

void restore(PersistentSignalStore *store, const signal_protocol_address &address, const QByteArray &record)
{
    SignalRef<session_record> restored;
    check(session_record_deserialize(restored.out(), reinterpret_cast<const uint8_t *>(record.constData()),
              size_t(record.size()), store->_signalContext()),
        "read a session");
    check(signal_protocol_session_store_session(store->_storeContext(), &address, restored.get()), "store a session");
}

Sent encrypt(int channel, const QByteArray &plaintext)
{
    auto work = [raw = sender.get(), channel, plaintext, rewind = rewindTo.take(channel)] {
        const QByteArray name = deviceName.toUtf8();
        const signal_protocol_address address = { name.constData(), size_t(name.size()), receiverDeviceOf(channel) };
        if (!rewind.isEmpty())
            restore(raw, address, rewind);
        SignalRef<session_record> before;
        check(signal_protocol_session_load_session(raw->_storeContext(), before.out(), &address), "load a session");
        session_cipher *cipher = nullptr;
        check(session_cipher_create(&cipher, raw->_storeContext(), &address, raw->_signalContext()), "make a cipher");
        SignalRef<ciphertext_message> message;
        const int rc = session_cipher_encrypt(
            cipher, reinterpret_cast<const uint8_t *>(plaintext.constData()), size_t(plaintext.size()), message.out());
        session_cipher_free(cipher);
        check(rc, "encrypt");
        return Sent { ciphertext_message_get_type(message.get()),
            toByteArray(ciphertext_message_get_serialized(message.get())), serialized(before) };
    };
    return fuzz::await(runOnWorker(sender->_worker(), std::move(work)));
}

// The device answers on channel 3, so the sender's later messages there are ordinary ones.
void answer()
{
    auto reply = [raw = receiver.get()] {
        const QByteArray name = QByteArray::number(senderUserId);
        const signal_protocol_address address = { name.constData(), size_t(name.size()), answeredDevice };
        session_cipher *cipher = nullptr;
        check(session_cipher_create(&cipher, raw->_storeContext(), &address, raw->_signalContext()), "make a cipher");
        SignalRef<ciphertext_message> message;
        const QByteArray text("hello back");
        const int rc = session_cipher_encrypt(
            cipher, reinterpret_cast<const uint8_t *>(text.constData()), size_t(text.size()), message.out());
        session_cipher_free(cipher);
        check(rc, "encrypt the answer");
        return toByteArray(ciphertext_message_get_serialized(message.get()));
    };
    const QByteArray bytes = fuzz::await(runOnWorker(receiver->_worker(), std::move(reply)));
    auto read = [raw = sender.get(), bytes] {
        const QByteArray name = deviceName.toUtf8();
        const signal_protocol_address address
            = { name.constData(), size_t(name.size()), receiverDeviceOf(answeredDevice) };
        SignalRef<signal_message> message;
        check(signal_message_deserialize(message.out(), reinterpret_cast<const uint8_t *>(bytes.constData()),
                  size_t(bytes.size()), raw->_signalContext()),
            "read the answer");
        session_cipher *cipher = nullptr;
        check(session_cipher_create(&cipher, raw->_storeContext(), &address, raw->_signalContext()), "make a cipher");
        signal_buffer *plaintext = nullptr;
        const int rc = session_cipher_decrypt_signal_message(cipher, message.get(), nullptr, &plaintext);
        SignalBuffer owner(plaintext);
        session_cipher_free(cipher);
        check(rc, "decrypt the answer");
    };
    fuzz::await(runOnWorker(sender->_worker(), std::move(read)));
}

void addDirectChat()
{
    Chat chat = Chat::fromJson({ { "id", 40 }, { "name", "Direct" }, { "owner_id", 1 } });
    chat.type = Chat::directType;
    fuzz::await(stack->db->upsertChat(chat));
}

json payload(
    const QString &messageId, std::int64_t envelopeId, int senderDevice, int cipherType, const QString &ciphertext)
{
    json envelope = { { "id", envelopeId }, { "recipient_device_id", fuzz::MessagingStack::deviceRowId },
        { "sender_device_id", senderDevice }, { "cipher_type", cipherType },
        { "ciphertext", ciphertext.toStdString() } };
    return { { "chat_id", 40 },
        { "message",
            { { "id", messageId.toStdString() }, { "chat_id", "40" }, { "sender_id", senderUserId },
                { "sent_at", "2030-03-01T10:00:00Z" } } },
        { "envelopes", json::array({ envelope }) } };
}

void deliver(const json &data)
{
    try {
        fuzz::await(stack->dm->handleSocketPayload(data));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "handleSocketPayload failed: %s\n", error.what());
        std::abort(); // the payload's shape is right: nothing may reach the caller
    }
}

SignalAddress senderAddress(int device)
{
    return { QString::number(senderUserId), device };
}

// The device's session with each sender device as the last input left it: only deliveries change it.
QHash<int, QByteArray> deviceSessions;

QByteArray deviceSession(int senderDevice)
{
    return serialized(fuzz::await(receiver->loadSession(senderAddress(senderDevice))));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    QTemporaryDir &dir = fuzz::startProcess();
    new QCoreApplication(*argc, *argv);

    // The sender: a store with keys of its own, in a folder and a secure store of its own.
    auto senderSecrets = std::make_shared<fuzz::MemorySecureStore>();
    SecureStore::setInstance(senderSecrets);
    const QString senderFolder = dir.path() + QStringLiteral("/sender");
    QDir().mkpath(senderFolder);
    setDatabasesDirectory(senderFolder);
    sender = fuzz::await(PersistentSignalStore::open());

    // The client; from here on the databases folder and the secure store are its own.
    stack = new fuzz::MessagingStack(dir.path() + QStringLiteral("/client"), false);
    stack->backend->route("DELETE", QStringLiteral("/messages/encrypted/envelopes/[0-9]+"),
        [](const test::RecordedRequest &, const auto &) { return test::Reply::json(ackStatus, json::object()); });
    addDirectChat();
    receiver = fuzz::await(SignalService::instance())->store();

    signal_context *context = nullptr;
    check(signal_context_create(&context, nullptr), "make a context");
    signal_context_set_crypto_provider(context, &opensslCryptoProvider());
    startSession(answeredDevice, makeBundle(context, 61));
    startSession(preKeyDevice, makeBundle(context, 62));
    signal_context_destroy(context);

    // The first message of channel 3 makes the device's session; its answer turns the channel ordinary.
    const Sent first = encrypt(answeredDevice, "hello");
    deliver(payload(QStringLiteral("start"), ++nextEnvelope, answeredDevice, first.type,
        QString::fromLatin1(first.bytes.toBase64())));
    if (!fuzz::await(stack->db->containsMessage(QStringLiteral("start"))))
        fuzz::fail("the first message did not decrypt");
    answer();
    if (encrypt(answeredDevice, "probe").type != CIPHERTEXT_SIGNAL_TYPE)
        fuzz::fail("channel 3 still sends pre-key messages");
    // The probe was never delivered: rewinding is not needed, a later message skips over its key.
    for (const int device : { answeredDevice, preKeyDevice })
        deviceSessions.insert(device, deviceSession(device));
    // Registered last, so it runs before the exit handlers of what was set up above (the encryption service's).
    std::atexit([] {
        receiver.reset();
        sender.reset();
        stack->close();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    const int mode = input.byte() % 4;
    const std::int64_t envelopeNumber = ++nextEnvelope;
    const QString messageId = QStringLiteral("m") + QString::number(envelopeNumber);
    ackStatus = 200;
    stack->backend->clearRequests();
    // The cache only grows: start afresh now and then.
    if (envelopeNumber % 2000 == 0) {
        fuzz::await(stack->db->clearAll());
        addDirectChat();
    }

    if (mode < 2) {
        const int cipherType = input.byte();
        const int senderDevice = input.byte() % 6;
        const QString ciphertext = mode == 0 ? input.text() : QString::fromLatin1(input.chunk().toBase64());
        deliver(payload(messageId, envelopeNumber, senderDevice, cipherType, ciphertext));
        return 0;
    }

    const int channel = mode == 2 ? answeredDevice : preKeyDevice;
    const uint8_t flags = input.byte();
    const QByteArray plaintext = input.chunk();
    const QByteArray patches = input.rest();

    const int senderDevice = flags & 4 ? (channel == answeredDevice ? preKeyDevice : answeredDevice) : channel;
    const QByteArray deviceBefore = deviceSessions.value(senderDevice);

    Sent sent = encrypt(channel, plaintext);
    for (qsizetype i = 0; i + 1 < patches.size(); i += 2)
        sent.bytes[uint8_t(patches[i]) % sent.bytes.size()] ^= patches[i + 1];
    if (flags & 2)
        sent.bytes.truncate(sent.bytes.size() * (flags >> 5) / 8);
    const int cipherType = flags & 1
        ? (sent.type == CIPHERTEXT_PREKEY_TYPE ? CIPHERTEXT_SIGNAL_TYPE : CIPHERTEXT_PREKEY_TYPE)
        : sent.type;
    const std::int64_t envelopeId = flags & 8 ? 1 : envelopeNumber;
    ackStatus = flags & 16 ? 500 : 200;
    const int failuresBefore = fuzz::failedDecryptions;
    deliver(payload(messageId, envelopeId, senderDevice, cipherType, QString::fromLatin1(sent.bytes.toBase64())));

    // A failed decryption leaves the device's session as it was; otherwise it is looked at.
    bool taken = false;
    if (fuzz::failedDecryptions == failuresBefore) {
        const QByteArray deviceAfter = deviceSession(senderDevice);
        deviceSessions.insert(senderDevice, deviceAfter);
        taken = deviceAfter != deviceBefore;
    }
    if (!taken)
        rewindTo.insert(channel, sent.sessionBefore); // the sender forgets it sent anything

    // An undamaged message with a showable text reaches the cache.
    QStringDecoder strict(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = strict.decode(plaintext);
    const bool undamaged = (flags & (1 | 2 | 4 | 8)) == 0 && patches.size() < 2;
    if (undamaged && !strict.hasError() && !text.trimmed().isEmpty()) {
        if (!taken)
            fuzz::fail("an undamaged message did not decrypt");
        if (!fuzz::await(stack->db->containsMessage(messageId)))
            fuzz::fail("an undamaged message is not in the cache");
    }
    return 0;
}
