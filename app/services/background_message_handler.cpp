/*
 * Ignores its message and completes at once, without suspending.
 */
#include "services/background_message_handler.h"

namespace moxil {

QCoro::Task<void> _backgroundMessageHandler(QVariantMap)
{
    co_return;
}

} // namespace moxil
