#include "presentation/bloc/chat_admin/chat_members_bloc.h"

#include "data/datasources/remote/api_data_source.h"
#include "presentation/bloc/chat_admin/failure_text.h"

#include <QPointer>

namespace moxil {

namespace {

template<class... F> struct Overloaded : F... {
    using F::operator()...;
};
template<class... F> Overloaded(F...) -> Overloaded<F...>;

} // namespace

ChatMembersBloc::ChatMembersBloc(QString chatId, std::shared_ptr<ApiDataSource> api, QObject *parent)
    : Bloc(ChatMembersState {}, parent)
    , m_chatId(std::move(chatId))
    , m_api(std::move(api))
{
}

void ChatMembersBloc::add(Event event)
{
    if (isClosed())
        return;
    std::visit(Overloaded {
                   [this](const LoadMembersEvent &) { run(_load()); },
                   [this](SaveMemberEvent &e) { run(_save(std::move(e))); },
               },
        event);
}

QCoro::Task<void> ChatMembersBloc::_load()
{
    QPointer<ChatMembersBloc> alive(this);
    const std::uint64_t generation = ++m_loadGeneration;
    ChatMembersState loading = state();
    loading.loading = true;
    loading.error.reset();
    emitState(loading);

    ChatMembersState next;
    next.loading = false;
    try {
        next.members = co_await m_api->getChatMembers(m_chatId);
        if (!alive)
            co_return;
    } catch (const std::exception &error) {
        if (!alive)
            co_return;
        next.members = state().members;
        next.error = failureText(error);
    }
    if (generation != m_loadGeneration)
        co_return;
    emitState(next);
}

QCoro::Task<void> ChatMembersBloc::_save(SaveMemberEvent event)
{
    QPointer<ChatMembersBloc> alive(this);
    const MemberEditForm &f = event.form;
    try {
        co_await m_api->updateChatMember(m_chatId, event.userId, f.role, f.canDeleteMessages, f.canPinMessages,
            f.canManageRoles, f.canCreateMapPoints, f.canBlockUsers, f.canRemoveUsers, f.canManageBanned);
    } catch (const std::exception &error) {
        if (alive && !isClosed())
            emit saveFinished(event.userId, false, failureText(error));
        co_return;
    }
    if (!alive || isClosed())
        co_return;
    emit saveFinished(event.userId, true, QString());
    add(LoadMembersEvent {});
}

} // namespace moxil
