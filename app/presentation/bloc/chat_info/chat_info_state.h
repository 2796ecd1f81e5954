#pragma once

// Events and states of the chat info state holder (ChatInfoBloc). States are plain values without equality:
// every emitted state reaches the listeners, even one equal in content to the previous.

#include "domain/entities/chat.h"
#include "domain/entities/chat_actions.h"

#include <QString>

#include <variant>

namespace moxil {

// Loads the chat by key: a numeric id as text, a chat username or a chat address.
struct LoadChatInfoEvent {
    QString chatKey;
};
// The conversation screen learnt that the user's standing changed (joined, banned, unbanned).
struct UpdateActionsEvent {
    ChatActions actions;
};

using ChatInfoEvent = std::variant<LoadChatInfoEvent, UpdateActionsEvent>;

struct ChatInfoInitial { };
struct ChatInfoLoading { };
struct ChatInfoLoaded {
    Chat chat;
    ChatActions actions;
};
struct ChatInfoError {
    QString message;
    bool notFound = false; // the backend answered 404
};

using ChatInfoState = std::variant<ChatInfoInitial, ChatInfoLoading, ChatInfoLoaded, ChatInfoError>;

} // namespace moxil
