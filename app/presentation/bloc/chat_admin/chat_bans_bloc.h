#pragma once

// The state holder of one chat's ban list: loads it, bans a user named by username (looked up first) and
// lifts a ban. Loads overlap freely; the last one started decides the list. A ban or unban reports its end
// through banFinished / unbanFinished and reloads the list after a success; the add-ban dialog stays open
// until banFinished, so a failed lookup or refusal leaves what the user typed in place.

#include "presentation/bloc/chat_admin/chat_admin_list_bloc.h"
#include "presentation/bloc/chat_admin/chat_ban_entry.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace moxil {

struct ChatBansState {
    QList<ChatBanEntry> bans;
    bool loading = true;
    std::optional<QString> error;
};

struct LoadBansEvent { };
struct BanUserEvent {
    QString username; // as typed; trimmed here, one leading "@" dropped by the lookup
    bool permanent = false;
    std::optional<QString> reason; // trimmed; blank counts as none
    std::optional<std::int64_t> durationHours; // ignored for a permanent ban
    std::uint64_t tag = 0; // handed back with banFinished, so the asker knows which ban ended
};
struct UnbanUserEvent {
    std::int64_t userId = 0;
};
using ChatBansEvent = std::variant<LoadBansEvent, BanUserEvent, UnbanUserEvent>;

class ChatBansBloc : public ChatAdminListBloc<ChatBansState> {
    Q_OBJECT

public:
    using Event = ChatBansEvent;

    ChatBansBloc(QString chatId, std::shared_ptr<ApiDataSource> api, QObject *parent = nullptr);

    void add(Event event);

signals:
    // `error` is empty on success; `tag` is the BanUserEvent's.
    void banFinished(bool ok, const QString &error, quint64 tag);
    void unbanFinished(bool ok, const QString &error);

private:
    QCoro::Task<void> _load();
    QCoro::Task<void> _ban(BanUserEvent event);
    QCoro::Task<void> _unban(std::int64_t userId);
};

} // namespace moxil
