/*
 * Shows the cached chats list. A load reads the cache once and emits Loaded, or Loading when the
 * cache is empty, then connects to the cache's chatsStream. Each pushed list comes back through
 * add() as an internal event and becomes the new Loaded state. A refresh only awaits a forced
 * synchronisation, whose data arrives through that same stream; a failed refresh becomes
 * ChatsListError. m_subscription is disconnected on close, on destruction and before each new
 * follow.
 */
#include "presentation/bloc/chats/chats_list_bloc.h"
#include "core/utils/log_categories.h"

#include "data/local/local_database.h"
#include "data/sync/sync_service.h"
#include "presentation/bloc/chats/chats_refresh_signals.h"

#include <QDebug>

namespace moxil {

ChatsListBloc::ChatsListBloc(LocalDatabase &database, SyncService &sync, QObject *parent)
    : Bloc(ChatsListInitial {}, parent)
    , m_database(database)
    , m_sync(sync)
{
}

ChatsListBloc::~ChatsListBloc()
{
    QObject::disconnect(m_subscription);
}

void ChatsListBloc::add(Event event)
{
    if (std::holds_alternative<LoadChatsEvent>(event)) {
        run(onLoad());
    } else if (std::holds_alternative<RefreshChatsEvent>(event)) {
        run(onRefresh());
    } else if (auto *pushed = std::get_if<_ChatsDbUpdatedEvent>(&event)) {
        emitState(ChatsListLoaded { std::move(pushed->chats) });
    }
}

void ChatsListBloc::close()
{
    QObject::disconnect(m_subscription);
    m_subscription = {};
    Bloc::close();
}

void ChatsListBloc::triggerRefresh()
{
    ChatsRefreshSignals::instance()->fireChatsRefresh();
}

QCoro::Task<void> ChatsListBloc::onLoad()
{
    QPointer<ChatsListBloc> alive(this);
    QList<Chat> chats;
    try {
        chats = co_await m_database.getChats();
    } catch (const std::exception &error) {
        // The state stays as it was and nothing is followed; a retry loads again.
        qCDebug(screenLog).noquote() << "ChatsListBloc: reading the cached chats failed:" << error.what();
        co_return;
    }
    // alive is tested before isClosed, so a destroyed holder is never touched.
    if (!alive || alive->isClosed())
        co_return;
    // An empty cache gives Loading rather than an empty Loaded; the first push decides.
    if (chats.isEmpty())
        emitState(ChatsListLoading {});
    else
        emitState(ChatsListLoaded { std::move(chats) });
    follow();
}

void ChatsListBloc::follow()
{
    QObject::disconnect(m_subscription);
    // The holder is the connection's context, so Qt drops the lambda when the holder is destroyed.
    m_subscription = connect(&m_database, &LocalDatabase::chatsStream, this, [this](const QList<Chat> &chats) {
        if (isClosed())
            return;
        add(_ChatsDbUpdatedEvent { chats });
    });
}

QCoro::Task<void> ChatsListBloc::onRefresh()
{
    QPointer<ChatsListBloc> alive(this);
    try {
        co_await m_sync.forceSync();
    } catch (const std::exception &error) {
        // There is no success state here, because the synchronised chats arrive as a push.
        if (alive)
            alive->emitState(ChatsListError { QString::fromUtf8(error.what()) });
    }
}

} // namespace moxil
