#pragma once

// What a chat look-up returns: the chat and the current user's standing in it. A pair for one screen, so
// it has no equality and no JSON form of its own.

#include "domain/entities/chat.h"
#include "domain/entities/chat_actions.h"

namespace moxil {

struct ChatWithActions {
    Chat chat;
    ChatActions actions;
};

} // namespace moxil
