#include "presentation/bloc/chat_admin/chat_bans_bloc.h"

#include "core/utils/errors.h"
#include "data/datasources/remote/api_data_source.h"
#include "presentation/bloc/chat_admin/failure_text.h"

#include <QPointer>

#include <nlohmann/json.hpp>

namespace moxil {

namespace {

template<class... F> struct Overloaded : F... {
    using F::operator()...;
};
template<class... F> Overloaded(F...) -> Overloaded<F...>;

} // namespace

ChatBansBloc::ChatBansBloc(QString chatId, std::shared_ptr<ApiDataSource> api, QObject *parent)
    : Bloc(ChatBansState {}, parent)
    , m_chatId(std::move(chatId))
    , m_api(std::move(api))
{
}

void ChatBansBloc::add(Event event)
{
    if (isClosed())
        return;
    std::visit(Overloaded {
                   [this](const LoadBansEvent &) { run(_load()); },
                   [this](BanUserEvent &e) { run(_ban(std::move(e))); },
                   [this](const UnbanUserEvent &e) { run(_unban(e.userId)); },
               },
        event);
}

QCoro::Task<void> ChatBansBloc::_load()
{
    QPointer<ChatBansBloc> alive(this);
    const std::uint64_t generation = ++m_loadGeneration;
    ChatBansState loading = state();
    loading.loading = true;
    loading.error.reset();
    emitState(loading);

    ChatBansState next;
    next.loading = false;
    try {
        const nlohmann::json list = co_await m_api->getChatBans(m_chatId);
        if (!alive)
            co_return;
        for (const nlohmann::json &item : list)
            next.bans.append(ChatBanEntry::fromJson(item));
    } catch (const std::exception &error) {
        if (!alive)
            co_return;
        next.bans = state().bans;
        next.error = failureText(error);
    }
    if (generation != m_loadGeneration)
        co_return;
    emitState(next);
}

QCoro::Task<void> ChatBansBloc::_ban(BanUserEvent event)
{
    QPointer<ChatBansBloc> alive(this);
    const QString username = event.username.trimmed();
    if (username.isEmpty()) {
        emit banFinished(false, QString());
        co_return;
    }
    std::optional<QString> reason;
    if (event.reason && !event.reason->trimmed().isEmpty())
        reason = event.reason->trimmed();
    const std::optional<std::int64_t> hours = event.permanent ? std::nullopt : event.durationHours;
    try {
        const std::int64_t userId = co_await m_api->getUserIdByUsername(username);
        if (!alive)
            co_return;
        co_await m_api->banChatMember(m_chatId, userId, event.permanent, reason, hours);
    } catch (const std::exception &error) {
        if (alive && !isClosed())
            emit banFinished(false, failureText(error));
        co_return;
    }
    if (!alive || isClosed())
        co_return;
    emit banFinished(true, QString());
    add(LoadBansEvent {});
}

QCoro::Task<void> ChatBansBloc::_unban(std::int64_t userId)
{
    QPointer<ChatBansBloc> alive(this);
    try {
        co_await m_api->unbanChatMember(m_chatId, userId);
    } catch (const std::exception &error) {
        if (alive && !isClosed())
            emit unbanFinished(false, failureText(error));
        co_return;
    }
    if (!alive || isClosed())
        co_return;
    emit unbanFinished(true, QString());
    add(LoadBansEvent {});
}

} // namespace moxil
