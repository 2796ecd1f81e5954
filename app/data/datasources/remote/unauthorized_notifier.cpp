#include "data/datasources/remote/unauthorized_notifier.h"

namespace moxil {

// Returns the one process-wide notifier, created on first use.
UnauthorizedNotifier &UnauthorizedNotifier::instance()
{
    static UnauthorizedNotifier notifier;
    return notifier;
}

} // namespace moxil
