#pragma once

// What a sign-out clears besides the stored session, and how it ends that session on the server. The
// signed-in state holder takes these steps as values so that a test can replace one (to make it fail, or to
// record the order); defaults() gives the real ones.

#include <QCoroTask>
#include <QString>

#include <functional>

namespace moxil {

struct AuthCleanup {
    // LocalDatabase::instance().clearAll(): chats, messages, points, wallet, cursor, areas, drafts.
    std::function<QCoro::Task<void>()> clearLocalDatabase;
    // PersistentSignalStore::wipe(): the device's end-to-end keys and state.
    std::function<QCoro::Task<void>()> wipeSignalStore;
    // Ends the session of `token` on the backend: the sessions list names the current one, which is then
    // revoked. The token is passed in because the local clean-up has already deleted it.
    std::function<QCoro::Task<void>(QString token)> revokeSession;

    static AuthCleanup defaults();
    static QCoro::Task<void> revokeCurrentSession(QString token);
};

} // namespace moxil
