#pragma once

// The state holder of one open conversation: a window of the chat's messages (newest first), paging older
// and newer messages, optimistic sending with a local copy that the server's copy replaces, resending, and
// mirroring pins, reactions and deletions in the shown list. The screen creates one per open chat, adds the
// live events it receives and closes it when it goes away.
//
// Sending: every part of a text gets a "local-" id, is shown with status `sending` and is sent only after the
// part before it has succeeded or failed. The server's copy replaces the local one in the cache and in the
// list, dropping any copy with the server's id that arrived meanwhile over the socket, so one copy stays.
// A failed part stays in the list and the cache with status `failed` and can be resent. A text needing more
// than three parts is refused whole, with `sendError` = tooLongError. The parts of a text go on after the
// holder is closed (the composer and the draft no longer hold it): each still reaches the backend or is
// stored as failed, and the next conversation of the chat shows it from the cache.
//
// Deleting a message that exists only here (a "local-" id: failed, or still being sent) removes it from the
// list and the cache without asking the backend. When its send is still running, the server's copy that
// it brings back is not shown; withdrawnMessageSent names it so that the page can delete it there.
//
// Windows: at the live end (startOffset 0, no newer pages) the cache's pushes apply; the local copies still
// being sent and the older pages already shown are kept around the cache's newest 50. Every merge keeps
// the list newest first without duplicate ids, and `nextOffset` = `startOffset` + the shown messages that
// came from the server. A later initial load or jump wins over an earlier one still running, and a page
// that arrives after either is dropped.
//
// Cache pushes reach the holder as queued deliveries, never inside the cache's own emission.

#include "presentation/bloc/bloc.h"
#include "presentation/bloc/chat/chat_state.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QSet>

#include <cstdint>
#include <memory>

namespace moxil {

class DmRepository;
class GetChatMessagesUsecase;
class LocalDatabase;
class SendMessageUsecase;

class ChatBloc : public Bloc<ChatState> {
    Q_OBJECT

public:
    using Event = ChatEvent;

    static constexpr int pageSize = 50;
    // The sendError of a text refused for needing more than three parts.
    static constexpr const char *tooLongError = "message_too_long";
    static constexpr const char *dmNumericIdError = "DM chats must be addressed by numeric id";

    ChatBloc(QString chatId, std::shared_ptr<DmRepository> dmRepository,
        std::shared_ptr<GetChatMessagesUsecase> getChatMessages, bool isDirect, LocalDatabase &database,
        std::shared_ptr<SendMessageUsecase> sendMessage, QObject *parent = nullptr);
    ~ChatBloc() override;

    void add(Event event);
    void close() override;

    const QString &chatId() const { return m_chatId; }
    bool isDirect() const { return m_isDirect; }

    // A local message about to be deleted: when its send is still running, the server's copy it brings back
    // is not shown but reported through withdrawnMessageSent. DeleteMessageEvent does this too.
    void withdraw(const QString &localId);

    // Ids of local copies start with this.
    static bool isLocalId(const QString &id);
    static QString newLocalId();

signals:
    // A message deleted while its send was running reached the backend after all, under this id.
    void withdrawnMessageSent(const QString &serverId);

private:
    struct SendPath;
    SendPath sendPath();

    QCoro::Task<void> _onLoadChatMessages();
    QCoro::Task<void> _onLoadMore();
    QCoro::Task<void> _onLoadNewer();
    QCoro::Task<void> _onSend(SendMessageEvent event);
    QCoro::Task<void> _onResend(ResendMessageEvent event);
    void _onNewMessage(const NewMessageEvent &event);
    void _onDelete(const DeleteMessageEvent &event);
    void _onPin(const PinMessageEvent &event);
    void _onReactions(const UpdateMessageReactionsEvent &event);
    QCoro::Task<void> _onLoadAround(LoadMessagesAroundEvent event);
    void _onDbMessagesUpdated(const _DbMessagesUpdatedEvent &event);

    // Needs nothing of the holder but `path`: it may run on after the holder is gone.
    static QCoro::Task<void> _trySend(SendPath path, Message local);
    void _prependLocal(const Message &message);
    void _replaceLocal(const QString &oldId, const Message &message);
    void _subscribe();

    const ChatLoaded *loaded() const { return std::get_if<ChatLoaded>(&state()); }
    void emitCopy(const ChatLoaded::Pagination &changes);
    // `nextOffset` for a list shown from `startOffset`.
    static int serverCount(const QList<Message> &messages);

    QString m_chatId;
    std::shared_ptr<DmRepository> m_dm;
    std::shared_ptr<GetChatMessagesUsecase> m_getMessages;
    bool m_isDirect;
    LocalDatabase &m_db;
    std::shared_ptr<SendMessageUsecase> m_send;
    QMetaObject::Connection m_subscription;
    std::uint64_t m_loadGeneration = 0; // bumped by every initial load and jump
    QSet<QString> m_sending; // local ids whose request runs
    QSet<QString> m_withdrawn; // of those, the ones deleted meanwhile
};

// Sorted by sent time, newest first; equal times keep their order.
void sortNewestFirst(QList<Message> &messages);

} // namespace moxil
