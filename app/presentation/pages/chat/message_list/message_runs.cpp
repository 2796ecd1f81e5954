/*
 * Decides, from a message and its two list neighbours, whether it starts or ends a run of one
 * sender's messages.
 */
#include "presentation/pages/chat/message_list/message_runs.h"

namespace moxil {

namespace {

bool sameRun(const Message &message, const Message *neighbour)
{
    return neighbour && neighbour->type != MessageType::system && neighbour->senderId == message.senderId;
}

} // namespace

RunFlags runFlags(const Message &message, const Message *newer, const Message *older)
{
    // The default flags are both true, so a system message forms a run of its own.
    if (message.type == MessageType::system)
        return {};
    return { !sameRun(message, newer), !sameRun(message, older) };
}

} // namespace moxil
