#pragma once

// The hook a push-message service would call with a message received while the program is in the
// background. Nothing registers it: the program asks for no push token and subscribes to no topic.

#include <QCoroTask>
#include <QVariantMap>

namespace moxil {

QCoro::Task<void> _backgroundMessageHandler(QVariantMap message);

} // namespace moxil
