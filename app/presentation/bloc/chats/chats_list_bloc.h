#pragma once

// The state holder behind the chats list: the chats exactly as the local cache holds them, following every
// list the cache pushes, and one refresh that runs the synchronisation again. It never asks the backend
// itself; new chats reach it only through the cache's chat stream.
//
// A load reads the cache (ChatsListLoaded, or ChatsListLoading while it is empty) and then follows the
// cache's chat stream; a second load replaces that subscription, so the stream is never followed twice. A
// failed refresh shows ChatsListError until the next push or load. After close() no push is followed.

#include "presentation/bloc/bloc.h"
#include "presentation/bloc/chats/chats_list_state.h"

#include <QMetaObject>

namespace moxil {

class LocalDatabase;
class SyncService;

class ChatsListBloc : public Bloc<ChatsListState> {
    Q_OBJECT

public:
    using Event = ChatsListEvent;

    ChatsListBloc(LocalDatabase &database, SyncService &sync, QObject *parent = nullptr);
    ~ChatsListBloc() override;

    void add(Event event);
    void close() override;

    // True while the holder follows the cache's chat stream.
    bool isFollowingCache() const { return bool(m_subscription); }

    // Asks the open chats list page to synchronise (after a chat was created elsewhere).
    static void triggerRefresh();

private:
    QCoro::Task<void> onLoad();
    QCoro::Task<void> onRefresh();
    void follow();

    LocalDatabase &m_database;
    SyncService &m_sync;
    QMetaObject::Connection m_subscription;
};

} // namespace moxil
