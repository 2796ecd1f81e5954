#pragma once

// Keeps the local cache in step with the backend while a user is signed in: starts the socket link, runs
// one incremental synchronisation from the stored cursor (with a fallback of plain requests), then applies
// every pushed event to the cache. Screens never read from it; they follow the cache's streams.
//
// The cursor is the text under "last_sync_at" in the cache's meta table: the backend's "sync_at" as
// received, or a UTC time written here. A failed synchronisation request falls back to refreshing chats,
// wallet and favourites but leaves the cursor where it was, so the next synchronisation asks for that
// window again instead of skipping it. After the link reconnects, a synchronisation from the cursor fetches
// what was pushed while it was down; so does its first open when a synchronisation failed before it (the
// application started without a network), and otherwise the first open relies on initialize()'s.
//
// Sessions: every piece of work takes the cache's session generation when it starts and writes under it,
// so nothing started before a reset() writes into the cache after it.
//
// Event handlers are started in arrival order and not waited for; they may interleave with each other and
// with a running synchronisation. A message deleted by an event while a synchronisation's change set was
// on its way is deleted again once that change set is applied. Everything runs on the UI event loop.

#include "data/local/local_database.h"
#include "domain/entities/message.h"

#include <QCoroTask>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>

namespace moxil {

class ApiDataSource;
class DmRepository;
class SocketDataSource;

class SyncService : public QObject {
    Q_OBJECT

public:
    using Session = LocalDatabase::Session;

    SyncService(std::shared_ptr<ApiDataSource> api, LocalDatabase &db, std::shared_ptr<DmRepository> dm,
                SocketDataSource &socket, QObject *parent = nullptr);
    ~SyncService() override;

    // The signed-in user of the process, set by initialize() and kept across reset(); the own-message rule
    // of direct messages reads it.
    static inline std::optional<std::int64_t> currentUserId;

    // Starts the link, registers the user, listens to events and starts the first synchronisation without
    // waiting for it. Already running for this user: nothing. Running for another user: resets first.
    QCoro::Task<void> initialize(std::int64_t userId);
    // Stops listening and the link, then empties the cache.
    QCoro::Task<void> reset();
    // One synchronisation from the cursor; failures that escape it (reading the cursor) reach the caller.
    QCoro::Task<void> forceSync();
    // The chat is open on screen: its new messages are not counted as unread; its count goes to 0.
    QCoro::Task<void> markChatRead(QString chatId);
    void markChatInactive(const QString &chatId);

    bool isInitialized() const { return m_initialized; }
    std::optional<std::int64_t> userId() const { return m_userId; }

    QCoro::Task<void> _initialSync(Session session = {});
    QCoro::Task<void> _applySyncData(nlohmann::json answer, Session session = {});
    QCoro::Task<void> _fallbackSync(Session session = {});
    void _subscribeToSocket();
    void _handleEvent(const nlohmann::json &event);

    QCoro::Task<void> _onNewMessage(nlohmann::json data, Session session);
    QCoro::Task<void> _onEncryptedMessage(nlohmann::json data, Session session);
    QCoro::Task<void> _onDeleteMessage(nlohmann::json data, Session session);
    QCoro::Task<void> _onUpdateMessage(nlohmann::json data, Session session);
    QCoro::Task<void> _onMessageReaction(nlohmann::json data, Session session);
    QCoro::Task<void> _onChatCreated(nlohmann::json data, Session session);
    QCoro::Task<void> _onChatUpdated(nlohmann::json data, Session session);
    QCoro::Task<void> _onChatInfoUpdated(nlohmann::json data, Session session);
    QCoro::Task<void> _onChatDeleted(nlohmann::json data, Session session);
    QCoro::Task<void> _onChatCleared(nlohmann::json data, Session session);
    QCoro::Task<void> _onBalanceUpdate(nlohmann::json data, Session session);
    QCoro::Task<void> _onPointUpserted(nlohmann::json data, Session session);
    QCoro::Task<void> _onPointDeleted(nlohmann::json data, Session session);
    QCoro::Task<void> _onPointFavoriteChanged(nlohmann::json data, bool isFavorite, Session session);

    static QString _messagePreview(const Message &message);
    static std::optional<std::int64_t> _parseInt(const nlohmann::json &value);
    static void _log(const QString &text);

private:
    void _unsubscribe();
    void _onLinkOpened();
    QCoro::Task<void> _refreshChat(QString key, QString failurePrefix, Session session);

    std::shared_ptr<ApiDataSource> m_api;
    LocalDatabase &m_db;
    std::shared_ptr<DmRepository> m_dm;
    SocketDataSource &m_socket;

    QMetaObject::Connection m_eventsSubscription;
    QMetaObject::Connection m_openSubscription;
    bool m_initialized = false;
    bool m_linkOpenedBefore = false; // the link has opened once since initialize(): later opens are reconnects
    // A synchronisation failed before the link's first open (started offline): that open synchronises too.
    bool m_syncOwedToLink = false;
    // Deletion events received while a synchronisation runs (id -> the event's number): a change set answered
    // before such a deletion must not bring the message back. Emptied when no synchronisation runs.
    std::uint64_t m_deletionEvents = 0;
    QHash<QString, std::uint64_t> m_deletedDuringSync;
    int m_syncsRunning = 0;
    std::uint64_t m_initializeCalls = 0;
    std::optional<std::int64_t> m_userId;
    QSet<QString> m_activeChats;
};

} // namespace moxil
