/*
 * Turns the three ban-list events into coroutines run by the shared admin-list base. A load parses
 * the backend's list into ChatBanEntry values. A ban resolves the username to an id before it
 * sends the ban request, and an unban sends the id it already has. Ban and unban each hand
 * runAction three things: the request, a callback that emits their end signal, and a callback that
 * queues a new LoadBansEvent, so the list is fetched again through the same path as a plain load.
 */
#include "presentation/bloc/chat_admin/chat_bans_bloc.h"

#include "data/datasources/remote/api_data_source.h"
#include "presentation/bloc/overloaded.h"

#include <nlohmann/json.hpp>

namespace moxil {

namespace {

QCoro::Task<QList<ChatBanEntry>> fetchBans(std::shared_ptr<ApiDataSource> api, QString chatId)
{
    // Each element goes through the lenient fromJson, so an entry of an odd shape becomes a row
    // with whatever could be read instead of failing the whole load.
    const nlohmann::json list = co_await api->getChatBans(chatId);
    QList<ChatBanEntry> bans;
    for (const nlohmann::json &item : list)
        bans.append(ChatBanEntry::fromJson(item));
    co_return bans;
}

// The username is looked up first; a holder gone by then sends no ban.
QCoro::Task<void> banByUsername(QPointer<QObject> alive, std::shared_ptr<ApiDataSource> api, QString chatId,
    QString username, bool permanent, std::optional<QString> reason, std::optional<std::int64_t> hours)
{
    // If the lookup throws, the ban request is never sent and the exception leaves this coroutine.
    const std::int64_t userId = co_await api->getUserIdByUsername(username);
    if (!alive)
        co_return;
    co_await api->banChatMember(chatId, userId, permanent, reason, hours);
}

} // namespace

ChatBansBloc::ChatBansBloc(QString chatId, std::shared_ptr<ApiDataSource> api, QObject *parent)
    : ChatAdminListBloc(std::move(chatId), std::move(api), parent)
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
    return loadList(&ChatBansState::bans, [api = m_api, chatId = m_chatId] { return fetchBans(api, chatId); });
}

QCoro::Task<void> ChatBansBloc::_ban(BanUserEvent event)
{
    // A blank name ends the ban at once with a failed banFinished, an empty error and no lookup; "
    // " trims to "" here.
    const QString username = event.username.trimmed();
    const std::uint64_t tag = event.tag;
    if (username.isEmpty()) {
        emit banFinished(false, QString(), tag);
        co_return;
    }
    std::optional<QString> reason;
    // A reason of only spaces counts as none, and any other reason is sent trimmed, so "  spam "
    // goes out as "spam".
    if (event.reason && !event.reason->trimmed().isEmpty())
        reason = event.reason->trimmed();
    // A permanent ban drops the duration even when one was given: permanent=true with
    // durationHours=24 sends no hours.
    const std::optional<std::int64_t> hours = event.permanent ? std::nullopt : event.durationHours;
    // Closures go in as named values: GCC 12 destroys a closure temporary inside co_await twice.
    auto ban = [alive = QPointer<QObject>(this), api = m_api, chatId = m_chatId, username, permanent = event.permanent,
                   reason, hours] { return banByUsername(alive, api, chatId, username, permanent, reason, hours); };
    // The tag is captured by value, so the end signal names this ban even when several bans
    // overlap.
    auto finished = [this, tag](bool ok, const QString &error) { emit banFinished(ok, error, tag); };
    auto reload = [this] { add(LoadBansEvent {}); };
    QCoro::Task<void> task = runAction(std::move(ban), std::move(finished), std::move(reload));
    co_await task;
}

QCoro::Task<void> ChatBansBloc::_unban(std::int64_t userId)
{
    return runAction([api = m_api, chatId = m_chatId, userId] { return api->unbanChatMember(chatId, userId); },
        [this](bool ok, const QString &error) { emit unbanFinished(ok, error); }, [this] { add(LoadBansEvent {}); });
}

} // namespace moxil
