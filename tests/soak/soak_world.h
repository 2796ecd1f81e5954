#pragma once

// The backend's side of the soak: what other people post and delete, the encrypted direct messages
// waiting for this device, and the change set "/sync" answers, kept over FakeBackend.
//
// Every message carries the server time it was created (and deleted) in microseconds. "/sync?since=t"
// answers every chat, the live messages created at or after t, the ids deleted at or after t, and "sync_at"
// (the server time, floored to the millisecond): the window is inclusive, so a reply that overlaps the one
// before repeats messages instead of missing any. Live events are pushed to the user's open sockets; an
// event pushed while the link is down is lost, as it is with the real backend, and only the change set (or,
// for envelopes, their next offer) carries it. Unacknowledged envelopes are offered again, in order, each
// time the user registers on a new connection.

#include "support/fake_backend.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace moxil::test {

class SoakWorld : public QObject {
    Q_OBJECT

public:
    static constexpr std::int64_t otherUser = 15;
    static constexpr int otherDevice = 3;
    static constexpr std::int64_t myDeviceRowId = 7;
    static constexpr std::int64_t directChat = 40;

    SoakWorld(FakeBackend &backend, std::int64_t userId, QList<std::int64_t> groupChats);

    // ---- What happens at the backend
    // A message by `senderId` in a group chat; its id.
    QString postMessage(std::int64_t chatId, std::int64_t senderId, const QString &content);
    // Deletes a live message; false when it is unknown or gone already.
    bool deleteMessage(const QString &id);
    // A direct message from the other user, encrypted for this device (`cipherType`, Base64 `ciphertext`).
    QString postEncrypted(int cipherType, const QString &ciphertext, const QString &plaintext);
    // Offers every unacknowledged envelope again, in order (also done when the user registers).
    void offerAgain();

    // ---- What the client must end up with
    struct Stored {
        QString chatId;
        QString content;
        std::int64_t createdAt = 0; // server time, microseconds
    };
    const std::map<QString, Stored> &liveMessages() const { return m_live; }
    const QSet<QString> &deletedIds() const { return m_deletedIds; }
    // The last "sync_at" answered, and how many answers there were.
    const QString &lastSyncAt() const { return m_lastSyncAt; }
    int syncAnswers() const { return m_syncAnswers; }
    int pendingEnvelopes() const { return int(m_pendingEnvelopes.size()); }
    int acknowledged() const { return m_acknowledged; }
    int offersAgain() const { return m_offersAgain; }
    int sentByClient() const { return m_sentByClient; }
    QStringList liveIdsIn(const QString &chatId) const;
    // An estimate of the heap this record of the backend holds (every message ever posted, its sender, every
    // deletion), in kB: it grows with the run by design, so the memory check leaves it out.
    std::int64_t bookkeepingKb() const;

signals:
    // "/sync" answered (after the reply is handed to the server).
    void syncAnswered();

private:
    std::int64_t now();
    nlohmann::json messageJson(const QString &id, const Stored &message, std::int64_t senderId) const;
    nlohmann::json syncAnswer(const QString &since);

    FakeBackend &m_backend;
    std::int64_t m_userId;
    QList<std::int64_t> m_chats;
    std::int64_t m_lastNow = 0;
    int m_nextId = 1;
    std::map<QString, Stored> m_live;
    QHash<QString, std::int64_t> m_senders;
    std::vector<std::pair<QString, std::int64_t>> m_deletions; // id, server time, in time order
    QSet<QString> m_deletedIds;
    std::map<std::int64_t, nlohmann::json> m_pendingEnvelopes; // envelope id -> the event's data
    std::int64_t m_nextEnvelope = 1001;
    QString m_lastSyncAt;
    int m_syncAnswers = 0;
    int m_acknowledged = 0;
    int m_offersAgain = 0;
    int m_sentByClient = 0;
};

} // namespace moxil::test
