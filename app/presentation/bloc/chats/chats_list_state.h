#pragma once

// Events and states of the chats list's state holder. Plain values without equality: every emitted state
// reaches the page, also one holding the same chats as the one before.

#include "domain/entities/chat.h"

#include <QList>
#include <QString>

#include <variant>

namespace moxil {

struct LoadChatsEvent { };
struct RefreshChatsEvent { };
// Added by the holder itself with each list the cache pushes.
struct _ChatsDbUpdatedEvent {
    QList<Chat> chats;
};
using ChatsListEvent = std::variant<LoadChatsEvent, RefreshChatsEvent, _ChatsDbUpdatedEvent>;

struct ChatsListInitial { };
// The cache held no chat at load time; its first push decides.
struct ChatsListLoading { };
struct ChatsListLoaded {
    QList<Chat> chats; // the cache's order, most recent activity first; may be empty
};
struct ChatsListError {
    QString message;
};
using ChatsListState = std::variant<ChatsListInitial, ChatsListLoading, ChatsListLoaded, ChatsListError>;

} // namespace moxil
