/*
 * Drives the chat info screen's state. add() sends a load to a coroutine and applies an actions
 * update at once. The load picks the by-id or by-username use case from the key's shape, emits
 * Loading, and then emits Loaded or an error. Each load bumps m_loadGeneration, and only the
 * latest load may emit or subscribe. A successful load follows the cache's channel for the chat id
 * through m_live, which unfollow() disconnects on the next load, on close() and in the destructor.
 */
#include "presentation/bloc/chat_info/chat_info_bloc.h"
#include "core/utils/log_categories.h"
#include "presentation/bloc/overloaded.h"

#include "core/di/service_locator.h"
#include "core/utils/errors.h"
#include "data/local/local_database.h"
#include "domain/usecases/get_chat_by_username_usecase.h"
#include "domain/usecases/get_chat_info_usecase.h"

#include <QDebug>
#include <QPointer>

#include <nlohmann/json.hpp>

namespace moxil {

ChatInfoBloc::ChatInfoBloc(std::shared_ptr<GetChatInfoUsecase> getChatInfo,
    std::shared_ptr<GetChatByUsernameUsecase> getChatByUsername, LocalDatabase &database, QObject *parent)
    : Bloc<ChatInfoState>(ChatInfoInitial {}, parent)
    , m_getChatInfo(std::move(getChatInfo))
    , m_getChatByUsername(std::move(getChatByUsername))
    , m_database(database)
{
}

ChatInfoBloc::~ChatInfoBloc()
{
    unfollow();
}

std::unique_ptr<ChatInfoBloc> ChatInfoBloc::fromServiceLocator(QObject *parent)
{
    return std::make_unique<ChatInfoBloc>(
        sl.get<GetChatInfoUsecase>(), sl.get<GetChatByUsernameUsecase>(), *sl.get<LocalDatabase>(), parent);
}

void ChatInfoBloc::add(Event event)
{
    // Events after close are dropped. The load runs as a task through run(), while the actions
    // update is applied synchronously.
    if (isClosed())
        return;
    std::visit(Overloaded {
                   [this](LoadChatInfoEvent &e) { run(_onLoadChatInfo(std::move(e))); },
                   [this](const UpdateActionsEvent &e) { _onUpdateActions(e); },
               },
        event);
}

void ChatInfoBloc::close()
{
    unfollow();
    BlocBase::close();
}

// Example: a 404 whose body is {"error":"gone"} gives notFound true and the message "gone". A 500
// with a body that is not an object falls back to http->message(), and then to "Unknown error".
ChatInfoError ChatInfoBloc::errorFor(const std::exception &error)
{
    if (const auto *http = dynamic_cast<const HttpError *>(&error)) {
        ChatInfoError result;
        result.notFound = http->statusCode() == 404;
        const nlohmann::json &body = http->body();
        if (body.is_object()) {
            const auto found = body.find("error");
            if (found != body.end() && found->is_string())
                result.message = QString::fromStdString(found->get<std::string>());
        }
        if (result.message.isEmpty())
            result.message = http->message();
        if (result.message.isEmpty())
            result.message = QStringLiteral("Unknown error");
        return result;
    }
    // Failures that are not HTTP never count as not found.
    if (const auto *moxilError = dynamic_cast<const MoxilError *>(&error))
        return ChatInfoError { moxilError->message(), false };
    return ChatInfoError { QString::fromUtf8(error.what()), false };
}

QCoro::Task<void> ChatInfoBloc::_onLoadChatInfo(LoadChatInfoEvent event)
{
    QPointer<ChatInfoBloc> alive(this);
    // The generation is taken before any wait, so a load started later always holds a larger
    // number. Example: loads A (1) and B (2) overlap; if A answers after B, 1 != 2 and A is
    // dropped.
    const std::uint64_t generation = ++m_loadGeneration;
    emitState(ChatInfoLoading {});

    bool isNumber = false;
    // Only the parse result matters. A leading sign still parses, so "-5" goes by id and "alice"
    // goes by username.
    event.chatKey.toLongLong(&isNumber);
    // These copies of the shared pointers keep the use cases alive for the whole wait, even if the
    // holder is destroyed meanwhile.
    const auto byId = m_getChatInfo;
    const auto byUsername = m_getChatByUsername;
    try {
        // Two statements, not one conditional expression: GCC 12 mishandles the temporaries of co_await in ?:.
        ChatWithActions result;
        if (isNumber)
            result = co_await byId->execute(event.chatKey);
        else
            result = co_await byUsername->execute(event.chatKey);
        // alive is tested first, so m_loadGeneration is read only on a living object.
        if (!alive || generation != m_loadGeneration)
            co_return;
        // The id is read before result.chat is moved into the state.
        const std::int64_t chatId = result.chat.id;
        emitState(ChatInfoLoaded { std::move(result.chat), std::move(result.actions) });
        // Following starts only after a successful, current load, so a failed or stale load leaves
        // the previous subscription in place.
        follow(chatId);
    } catch (const std::exception &error) {
        if (!alive || generation != m_loadGeneration)
            co_return;
        ChatInfoError failure = errorFor(error);
        qCDebug(screenLog).noquote() << "ChatInfoBloc: loading chat" << event.chatKey << "failed:" << failure.message;
        emitState(std::move(failure));
    }
}

void ChatInfoBloc::follow(std::int64_t chatId)
{
    // The old subscription is dropped first so that at most one exists. A closed holder then stays
    // unsubscribed.
    unfollow();
    if (isClosed())
        return;
    // The channel is keyed by the numeric id as text, never by the key the load used.
    ChatInfoChannel *channel = m_database.chatInfoStream(QString::number(chatId));
    m_live = connect(channel, &ChatInfoChannel::pushed, this, [this](const Chat &chat) { _onLiveUpdated(chat); });
}

void ChatInfoBloc::unfollow()
{
    if (m_live)
        disconnect(m_live);
    // Resetting the handle makes repeated calls from close() and the destructor harmless.
    m_live = {};
}

void ChatInfoBloc::_onLiveUpdated(const Chat &chat)
{
    if (isClosed())
        return;
    // The current actions are kept. Pushes arriving in any other state are dropped.
    if (const ChatInfoLoaded *current = loaded())
        emitState(ChatInfoLoaded { chat, current->actions });
}

void ChatInfoBloc::_onUpdateActions(const UpdateActionsEvent &event)
{
    if (const ChatInfoLoaded *current = loaded())
        emitState(ChatInfoLoaded { current->chat, event.actions });
}

} // namespace moxil
