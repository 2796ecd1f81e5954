#pragma once

// The state holder of the roles page: one chat's members in the server's order, and the member edit
// sheet's save. Loads overlap freely; the last one started decides the list. A save reports its end through
// saveFinished and reloads the list after a success; the sheet stays open with its values until then.

#include "domain/entities/chat_member.h"
#include "presentation/bloc/chat_admin/chat_admin_list_bloc.h"
#include "presentation/bloc/chat_admin/chat_roles.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace moxil {

struct ChatMembersState {
    QList<ChatMember> members;
    bool loading = true;
    std::optional<QString> error;
};

struct LoadMembersEvent { };
struct SaveMemberEvent {
    std::int64_t userId = 0;
    MemberEditForm form;
};
using ChatMembersEvent = std::variant<LoadMembersEvent, SaveMemberEvent>;

class ChatMembersBloc : public ChatAdminListBloc<ChatMembersState> {
    Q_OBJECT

public:
    using Event = ChatMembersEvent;

    ChatMembersBloc(QString chatId, std::shared_ptr<ApiDataSource> api, QObject *parent = nullptr);

    void add(Event event);

signals:
    // `error` is empty on success.
    void saveFinished(qint64 userId, bool ok, const QString &error);

private:
    QCoro::Task<void> _load();
    QCoro::Task<void> _save(SaveMemberEvent event);
};

} // namespace moxil
