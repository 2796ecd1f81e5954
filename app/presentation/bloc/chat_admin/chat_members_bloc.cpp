/*
 * Routes the roles page's two events into the admin-list base. A load fetches the chat's members
 * straight from the API. A save sends the edit form's role and seven rights for one user, reports
 * through saveFinished with that user's id, and queues a LoadMembersEvent to reload the list.
 */
#include "presentation/bloc/chat_admin/chat_members_bloc.h"

#include "data/datasources/remote/api_data_source.h"
#include "presentation/bloc/overloaded.h"

namespace moxil {

ChatMembersBloc::ChatMembersBloc(QString chatId, std::shared_ptr<ApiDataSource> api, QObject *parent)
    : ChatAdminListBloc(std::move(chatId), std::move(api), parent)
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
    return loadList(
        &ChatMembersState::members, [api = m_api, chatId = m_chatId] { return api->getChatMembers(chatId); });
}

QCoro::Task<void> ChatMembersBloc::_save(SaveMemberEvent event)
{
    // The form and the id are copied out, so the request closure owns its values and does not
    // depend on the event after this returns.
    const MemberEditForm f = event.form;
    const std::int64_t userId = event.userId;
    return runAction(
        [api = m_api, chatId = m_chatId, userId, f] {
            return api->updateChatMember(chatId, userId, f.role, f.canDeleteMessages, f.canPinMessages,
                f.canManageRoles, f.canCreateMapPoints, f.canBlockUsers, f.canRemoveUsers, f.canManageBanned);
        },
        [this, userId](bool ok, const QString &error) { emit saveFinished(userId, ok, error); },
        [this] { add(LoadMembersEvent {}); });
}

} // namespace moxil
