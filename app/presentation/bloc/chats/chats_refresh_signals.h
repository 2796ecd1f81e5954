#pragma once

// The two process-wide refresh signals of the chats list, without payload: a chat was created (the open
// chats list page synchronises) and a point was created (the open page reloads its points). Delivered
// queued, to whoever listens when the signal is fired; nothing is kept for a listener that comes later.

#include <QObject>

namespace moxil {

class ChatsRefreshSignals : public QObject {
    Q_OBJECT

public:
    // Created at its first use; lives for the whole process.
    static ChatsRefreshSignals *instance();

    void fireChatsRefresh();
    void firePointsRefresh();

signals:
    void chatsRefreshRequested();
    void pointsRefreshRequested();

private:
    ChatsRefreshSignals() = default;
};

} // namespace moxil
