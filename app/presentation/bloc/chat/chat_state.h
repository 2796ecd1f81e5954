#pragma once

// States and events of one open conversation (ChatBloc).
//
// ChatLoaded is a window of the chat's messages, newest first. Offsets count from the chat's newest message
// in the server's order: `startOffset` is the offset of the newest shown message (0 at the live end) and
// `nextOffset` the offset of the first message older than those shown. `sendError` and `targetMessageId`
// are one-shot: copyWithPagination never carries `targetMessageId` and carries `sendError` only when given.

#include "domain/entities/message.h"
#include "domain/entities/message_reaction.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace moxil {

struct ChatInitial { };

struct ChatLoading { };

struct ChatLoaded {
    QList<Message> messages;
    QString chatId;
    bool isLoadingMore = false;
    bool hasMore = false;
    int nextOffset = 0;
    int startOffset = 0;
    bool hasNewer = false;
    bool isLoadingNewer = false;
    std::optional<QString> sendError;
    std::optional<QString> targetMessageId;

    struct Pagination {
        std::optional<QList<Message>> messages = std::nullopt;
        std::optional<bool> isLoadingMore = std::nullopt;
        std::optional<bool> hasMore = std::nullopt;
        std::optional<int> nextOffset = std::nullopt;
        std::optional<int> startOffset = std::nullopt;
        std::optional<bool> hasNewer = std::nullopt;
        std::optional<bool> isLoadingNewer = std::nullopt;
        std::optional<QString> sendError = std::nullopt;
    };
    ChatLoaded copyWithPagination(const Pagination &changes) const;

    // The shown message with this id, or nullptr.
    const Message *find(const QString &id) const;
};

struct ChatError {
    QString message;
};

using ChatState = std::variant<ChatInitial, ChatLoading, ChatLoaded, ChatError>;

struct LoadDirectChatEvent { };
struct LoadChatMessagesEvent { };
struct LoadMoreMessagesEvent { };
struct LoadNewerMessagesEvent { };
struct SendMessageEvent {
    Message message;
};
struct ResendMessageEvent {
    Message message;
};
struct NewMessageEvent {
    Message message;
};
struct DeleteMessageEvent {
    QString messageId;
};
struct PinMessageEvent {
    QString messageId;
    bool isPinned = false;
};
struct UpdateMessageReactionsEvent {
    QString messageId;
    QList<MessageReaction> reactions;
};
struct LoadMessagesAroundEvent {
    QString messageId;
    int offset = 0;
};
// Added by the holder itself for every list the cache pushes for its chat.
struct _DbMessagesUpdatedEvent {
    QList<Message> messages;
};

using ChatEvent = std::variant<LoadDirectChatEvent, LoadChatMessagesEvent, LoadMoreMessagesEvent,
    LoadNewerMessagesEvent, SendMessageEvent, ResendMessageEvent, NewMessageEvent, DeleteMessageEvent, PinMessageEvent,
    UpdateMessageReactionsEvent, LoadMessagesAroundEvent, _DbMessagesUpdatedEvent>;

} // namespace moxil
