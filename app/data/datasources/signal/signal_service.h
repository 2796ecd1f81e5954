#pragma once

// The process-wide encryption service: decrypts the Signal envelopes of incoming direct messages. The
// device only receives: it never encrypts, uploads pre-keys or registers itself.
//
// The first call of instance() opens the store; concurrent first calls share that one opening (and so one
// key pair), and PersistentSignalStore::wipe() waits for it. Decryptions run one at a time on the store's
// worker, so two envelopes never race on a session record. Call from the thread that runs the UI loop.

#include "data/datasources/signal/persistent_signal_store.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace moxil {

class SignalLifecycleHold;

class SignalService {
public:
    static QCoro::Task<std::shared_ptr<SignalService>> instance();

    // cipherType 3 is a pre-key message, anything else an ordinary Signal message.
    QCoro::Task<QString> decryptEnvelope(
        int cipherType, QString ciphertextBase64, int senderDeviceId, qint64 senderUserId);
    // The same, and the plaintext is kept with `message` (the envelope's message fields) in the store's
    // pending_plaintexts, committed in the transaction that commits the session change: once the message key
    // is used up, the text is durable.
    QCoro::Task<PendingPlaintext> decryptAndKeep(int cipherType, QString ciphertextBase64, int senderDeviceId,
        qint64 senderUserId, std::optional<qint64> envelopeId, QByteArray message);
    // This device's row id at the backend, the recipient named by envelopes.
    QCoro::Task<qint64> myDeviceRowId();

    std::shared_ptr<PersistentSignalStore> store() const { return m_store; }

    // For PersistentSignalStore::wipe: the lifecycle gate shared with instance(), and taking the kept
    // instance out so the next envelope opens a fresh store.
    static QCoro::Task<std::shared_ptr<SignalLifecycleHold>> _lifecycle();
    static std::shared_ptr<SignalService> _dropInstance();

private:
    friend class PersistentSignalStore;
    explicit SignalService(std::shared_ptr<PersistentSignalStore> store);

    std::shared_ptr<PersistentSignalStore> m_store;
};

} // namespace moxil
