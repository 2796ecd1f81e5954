#pragma once

// Runs: consecutive ordinary messages of one sender. A system message is a run of its own. The newest
// message of a run carries the avatar and the bubble's tail, the oldest the sender label.

#include "domain/entities/message.h"

namespace moxil {

struct RunFlags {
    bool newestOfRun = true;
    bool oldestOfRun = true;

    bool operator==(const RunFlags &) const = default;
};

// `newer` and `older` are the neighbours in the list (null at either end).
RunFlags runFlags(const Message &message, const Message *newer, const Message *older);

} // namespace moxil
