/*
 * A lazily created process-wide object whose fire methods queue the signal's emission on the
 * object's thread. Listeners therefore run from the event loop, not inside the caller.
 */
#include "presentation/bloc/chats/chats_refresh_signals.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace moxil {

ChatsRefreshSignals *ChatsRefreshSignals::instance()
{
    // Never deleted; it is moved to the application's thread when an application exists.
    static ChatsRefreshSignals *signals_ = [] {
        auto *object = new ChatsRefreshSignals();
        if (QCoreApplication::instance())
            object->moveToThread(QCoreApplication::instance()->thread());
        return object;
    }();
    return signals_;
}

void ChatsRefreshSignals::fireChatsRefresh()
{
    QMetaObject::invokeMethod(this, &ChatsRefreshSignals::chatsRefreshRequested, Qt::QueuedConnection);
}

void ChatsRefreshSignals::firePointsRefresh()
{
    QMetaObject::invokeMethod(this, &ChatsRefreshSignals::pointsRefreshRequested, Qt::QueuedConnection);
}

} // namespace moxil
