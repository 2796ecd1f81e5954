/*
 * Runs one moderation action on a user named by username. add checks the gate and the name, then
 * _act resolves the id and sends a temporary block, a permanent ban or a deletion of the user's
 * messages. Two flags keep actions from overlapping: m_resolving during the lookup and the state's
 * busy flag during the request. The free helpers pick the offered actions from the rights and
 * shape the username field's text.
 */
#include "presentation/bloc/chat_admin/chat_moderation_bloc.h"
#include "core/utils/log_categories.h"

#include "data/datasources/remote/api_data_source.h"
#include "presentation/bloc/chat_admin/failure_text.h"

#include <QDebug>
#include <QPointer>

namespace moxil {

namespace {

// A missing or whitespace-only reason becomes no reason, so the backend never gets an empty
// string; "  spam " is sent as "spam".
std::optional<QString> trimmedReason(const std::optional<QString> &reason)
{
    if (!reason || reason->trimmed().isEmpty())
        return std::nullopt;
    return reason->trimmed();
}

} // namespace

QList<ModerationAction> moderationActions(const ChatActions &actions)
{
    QList<ModerationAction> result;
    if (actions.canBlockUsers)
        result.append(ModerationAction::temporaryBlock);
    if (actions.canDeleteMessages)
        result.append(ModerationAction::deleteMessages);
    if (actions.canRemoveUsers)
        result.append(ModerationAction::permanentBan);
    return result;
}

QString prefilledUsername(const std::optional<QString> &targetUsername)
{
    if (!targetUsername)
        return QString();
    if (targetUsername->startsWith(QLatin1Char('@')))
        return *targetUsername;
    // "bob" becomes "@bob", while "@bob" is returned unchanged.
    return QLatin1Char('@') + *targetUsername;
}

QString collapseDoubleAt(const QString &text)
{
    // Only one character goes, so "@@@bob" becomes "@@bob".
    return text.startsWith(QLatin1String("@@")) ? text.mid(1) : text;
}

ChatModerationBloc::ChatModerationBloc(QString chatId, std::shared_ptr<ApiDataSource> api, QObject *parent)
    : Bloc(ChatModerationState {}, parent)
    , m_chatId(std::move(chatId))
    , m_api(std::move(api))
{
}

void ChatModerationBloc::add(Event event)
{
    // Busy is not yet set during the lookup, so m_resolving is what drops a second tap made while
    // the username is still being resolved.
    if (isClosed() || state().busy || m_resolving)
        return;
    // Every event type has a username field, so one generic lambda reads it whichever alternative
    // arrived.
    const QString username = std::visit([](const auto &e) { return e.username; }, event).trimmed();
    if (username.isEmpty()) {
        emit usernameMissing();
        return;
    }
    run(_act(username, std::move(event)));
}

QCoro::Task<std::optional<std::int64_t>> ChatModerationBloc::_resolveUserId(QString username)
{
    try {
        // Any lookup failure is logged and turned into nullopt, not only an unknown name, so a
        // failed lookup surfaces as userNotFound rather than actionFailed.
        co_return co_await m_api->getUserIdByUsername(username);
    } catch (const std::exception &error) {
        qCDebug(screenLog).noquote() << "moderation: user lookup failed:" << failureText(error);
        co_return std::nullopt;
    }
}

QCoro::Task<void> ChatModerationBloc::_act(QString username, ChatModerationEvent event)
{
    QPointer<ChatModerationBloc> alive(this);
    m_resolving = true;
    const std::optional<std::int64_t> userId = co_await _resolveUserId(username);
    // If the bloc was destroyed or closed during the lookup, nothing more is touched or emitted.
    if (!alive || isClosed())
        co_return;
    m_resolving = false;
    if (!userId) {
        emit userNotFound();
        co_return;
    }

    // Busy is set only once the id is known, and it is cleared before the single outcome signal is
    // emitted.
    emitState(ChatModerationState { true });
    std::optional<QString> failure;
    try {
        if (const auto *block = std::get_if<TemporaryBlockEvent>(&event))
            co_await m_api->banChatMember(m_chatId, *userId, false, trimmedReason(block->reason), block->hours);
        else if (const auto *ban = std::get_if<PermanentBanEvent>(&event))
            co_await m_api->banChatMember(m_chatId, *userId, true, trimmedReason(ban->reason), std::nullopt);
        else
            co_await m_api->deleteUserMessages(m_chatId, *userId);
    } catch (const std::exception &error) {
        // The failure is only recorded here, so busy is cleared the same way whether the request
        // succeeded or threw.
        failure = failureText(error);
    }
    if (!alive || isClosed())
        co_return;
    emitState(ChatModerationState { false });
    if (failure) {
        emit actionFailed(*failure);
    } else if (const auto *block = std::get_if<TemporaryBlockEvent>(&event)) {
        emit bannedForHours(block->hours);
    } else if (std::holds_alternative<PermanentBanEvent>(event)) {
        emit bannedPermanently();
    } else {
        emit messagesDeleted();
    }
}

} // namespace moxil
