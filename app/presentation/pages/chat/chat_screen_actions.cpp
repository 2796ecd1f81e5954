// The per-message and per-peer actions of the conversation page, and where its buttons lead.

#include "presentation/pages/chat/chat_screen.h"

#include "core/di/provider.h"
#include "core/di/service_locator.h"
#include "core/utils/background_task.h"
#include "core/utils/errors.h"
#include "core/utils/log_categories.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/socket/socket_data_source.h"
#include "data/local/local_database.h"
#include "domain/repositories/chat_repository.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chat/chat_bloc.h"
#include "presentation/bloc/chat/chat_frames.h"
#include "presentation/bloc/chat/chat_text.h"
#include "presentation/bloc/chat/reply_format.h"
#include "presentation/bloc/chat_info/chat_info_bloc.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/pages/chat/chat_bottom_bar.h"
#include "presentation/pages/chat/chat_composer.h"
#include "presentation/pages/chat/message_list/message_list_view.h"
#include "presentation/pages/chat/message_options_sheet.h"
#include "presentation/pages/chat_admin/chat_moderation_page.h"
#include "presentation/pages/user_profile/user_profile_page.h"
#include "presentation/widgets/dialogs/alert_dialog.h"
#include "presentation/widgets/dialogs/help_dialog.h"
#include "presentation/widgets/dialogs/report_reason_dialog.h"
#include "presentation/widgets/dialogs/shared_dialogs.h"
#include "presentation/widgets/transient_bar.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QUrl>
#include <QVariantMap>

#include <qcorotimer.h>

namespace moxil {

namespace {

// Same fallback as the page's other file: the current localisation, or a default AppLocalizations.
AppLocalizations texts()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

// Strips a leading "Exception: " (11 characters) for display. Example: "Exception: timeout" →
// "timeout"; any other text is kept whole.
QString errorText(const std::exception &error)
{
    QString text = QString::fromUtf8(error.what());
    if (text.startsWith(QStringLiteral("Exception: ")))
        text = text.mid(11);
    return text;
}

} // namespace

// ---- Joining and jumping ----

void ChatScreen::joinChat()
{
    // Ignores a second tap while a join runs, and any tap before the chat id is known.
    if (m_isJoining || !m_chatId)
        return;
    startDetached(_joinChat(), QStringLiteral("Joining a chat"));
}

QCoro::Task<void> ChatScreen::_joinChat()
{
    // Each step after an await first checks that the page still exists, since it may have been
    // closed meanwhile.
    QPointer<ChatScreen> alive(this);
    m_isJoining = true;
    if (m_bottomBar)
        m_bottomBar->setJoining(true);
    // The id is copied before the await, so the room joined is the one the request was made for.
    const QString chatId = *m_chatId;
    try {
        co_await sl.get<ChatRepository>()->joinChatAsMember(chatId);
        if (!alive)
            co_return;
        m_isJoining = false;
        m_bottomBar->setJoining(false);
        // After the backend join, the page takes member rights and joins the chat's socket room
        // for live messages.
        setActions(memberActions(m_actions));
        sl.get<SocketDataSource>()->joinChat(chatId);
    } catch (const std::exception &error) {
        if (!alive)
            co_return;
        m_isJoining = false;
        m_bottomBar->setJoining(false);
        // A failure clears the joining state and shows the error's text without its "Exception: "
        // prefix.
        showTransientBar(this, texts().failedToJoinChat(errorText(error)), { TransientBarKind::Error });
    }
}

// A message already in the list is scrolled to. Otherwise a page of messages around it is loaded.
void ChatScreen::scrollToMessage(const QString &messageId)
{
    if (m_list && m_list->scrollToMessage(messageId))
        return;
    loadAroundMessage(messageId);
}

void ChatScreen::loadAroundMessage(const QString &messageId)
{
    if (!m_chatBloc || !m_chatId)
        return;
    startDetached(_loadAroundMessage(messageId), QStringLiteral("Loading around a message"));
}

QCoro::Task<void> ChatScreen::_loadAroundMessage(QString messageId)
{
    QPointer<ChatScreen> alive(this);
    try {
        const qint64 offset = co_await sl.get<ApiDataSource>()->getMessageContext(messageId, chatKey());
        if (!alive || !m_chatBloc)
            co_return;
        // Starts jumpContext (25) rows before the message's offset and never below 0. Example:
        // offset 100 → 75; offset 10 → 0; offset -3 → clamp range [0, 0] → 0.
        const int start = int(std::clamp<qint64>(offset - jumpContext, 0, std::max<qint64>(offset, 0)));
        m_chatBloc->add(LoadMessagesAroundEvent { messageId, start });
    } catch (const std::exception &error) {
        qCDebug(chatLog) << "ChatScreen: the message's context failed:" << error.what();
        // If the context cannot be fetched, the page falls back to the latest messages.
        if (alive && m_chatBloc)
            m_chatBloc->add(LoadChatMessagesEvent {});
    }
}

// ---- The options sheet ----

void ChatScreen::showMessageOptions(const Message &message)
{
    // System messages get no options sheet.
    if (message.type == MessageType::system)
        return;
    // The handlers hold a QPointer, so a choice made after the page is gone does nothing.
    QPointer<ChatScreen> self(this);
    MessageOptionsHandlers handlers;
    handlers.reaction = [self, message](const QString &emoji) {
        if (self)
            self->toggleReaction(message, emoji);
    };
    handlers.option = [self, message](MessageOption option) {
        if (!self)
            return;
        switch (option) {
        case MessageOption::resend:
            if (self->m_chatBloc)
                self->m_chatBloc->add(ResendMessageEvent { message });
            break;
        case MessageOption::reply:
            self->setReplyTo(message);
            break;
        case MessageOption::copy:
            QGuiApplication::clipboard()->setText(messageBody(message.content));
            break;
        case MessageOption::pin:
            self->pinMessage(message);
            break;
        case MessageOption::link:
            self->copyMessageLink(message);
            break;
        case MessageOption::report:
            self->reportMessage(message);
            break;
        case MessageOption::moderate:
            // Moderation opens on the sender's username when there is one, and with no target
            // otherwise.
            startDetached(self->_moderate(message.sender ? message.sender->username : std::nullopt),
                QStringLiteral("Moderating a user"), DetachedTaskKind::waitsForUser);
            break;
        case MessageOption::remove:
            self->deleteMessage(message);
            break;
        }
    };
    moxil::showMessageOptions(this, message, m_actions, m_actions.userId, std::move(handlers));
}

void ChatScreen::copyMessageLink(const Message &message)
{
    // Uses the username key or the route's id. Unlike chatKey(), it never falls back to the
    // numeric id.
    QGuiApplication::clipboard()->setText(moxil::messageLink(m_chatKey.value_or(m_args.chatId), message.id));
    showTransientBar(this, texts().linkCopied());
}

QCoro::Task<void> ChatScreen::_moderate(std::optional<QString> targetUsername)
{
    QPointer<ChatScreen> alive(this);
    // The awaited result says whether moderation changed anything; only a change reloads the
    // messages.
    const bool changed = co_await openChatModeration(this, navigationKey(), m_actions, targetUsername);
    // A change reloads the messages.
    if (changed && alive && m_chatBloc)
        m_chatBloc->add(LoadChatMessagesEvent {});
}

// ---- Delete, pin, report, reactions ----

void ChatScreen::deleteMessage(const Message &message)
{
    // The row is marked at once so it starts collapsing while the request runs.
    m_deletingIds.insert(message.id);
    if (m_list)
        m_list->setDeletingIds(m_deletingIds);
    startDetached(_deleteMessage(message), QStringLiteral("Deleting a message"));
}

QCoro::Task<void> ChatScreen::_deleteMessage(Message message)
{
    QPointer<ChatScreen> alive(this);
    // The database and API are taken before any await. The database is held as a QPointer so its
    // removal is noticed after the wait.
    QPointer<LocalDatabase> db(sl.get<LocalDatabase>().get());
    std::shared_ptr<ApiDataSource> api = sl.get<ApiDataSource>();
    QElapsedTimer clock;
    clock.start();
    // Failed or still being sent: the backend has no such message, so it goes from here alone. A send still
    // running is told at once, so that a server copy it brings back during the collapse is not shown.
    const bool onlyHere = ChatBloc::isLocalId(message.id);
    if (onlyHere && m_chatBloc)
        m_chatBloc->withdraw(message.id);
    try {
        // Sent at once: closing the chat while the row collapses does not cancel it.
        if (!onlyHere)
            co_await api->deleteMessage(message.id);
    } catch (const std::exception &error) {
        qCWarning(chatLog) << "ChatScreen: deleting a message failed:" << error.what();
        if (!alive)
            co_return;
        // On failure the row is un-marked, so it expands back and the error bar explains why.
        m_deletingIds.remove(message.id);
        if (m_list)
            m_list->setDeletingIds(m_deletingIds);
        showTransientBar(this, texts().failedToDeleteMessage(), { TransientBarKind::Error });
        co_return;
    }
    // The row stays at least deleteAnimationMs (320 ms) in all. Example: the request took 100 ms →
    // wait 220 ms more. A closed page skips the wait.
    if (alive && clock.elapsed() < deleteAnimationMs) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(int(deleteAnimationMs - clock.elapsed()));
        co_await timer;
    }
    // A living page removes the message through its bloc. Otherwise, if the database still exists,
    // the cached copy is deleted directly.
    if (alive && m_chatBloc) {
        m_chatBloc->add(DeleteMessageEvent { message.id });
    } else if (db) {
        co_await db->deleteMessage(message.id);
    }
}

void ChatScreen::pinMessage(const Message &message)
{
    startDetached(_pinMessage(message), QStringLiteral("Pinning a message"));
}

QCoro::Task<void> ChatScreen::_pinMessage(Message message)
{
    QPointer<ChatScreen> alive(this);
    // The new pin state is the opposite of the message's current flag.
    const bool pinned = !message.isPinned;
    try {
        co_await sl.get<ApiDataSource>()->pinMessage(message.id, pinned);
    } catch (const std::exception &error) {
        qCWarning(chatLog) << "ChatScreen: changing a pin failed:" << error.what();
        if (alive)
            showTransientBar(this, texts().failedToChangePin(), { TransientBarKind::Error });
        co_return;
    }
    if (!alive)
        co_return;
    if (m_chatBloc)
        m_chatBloc->add(PinMessageEvent { message.id, pinned });
    // Rebuilds the banner list: a newly pinned message goes first, the others keep their order
    // without this id, and at most 3 remain. Example: [A,B,C] then pin D → [D,A,B]; unpin B →
    // [A,C].
    QList<Message> list;
    if (pinned) {
        Message shown = message;
        shown.isPinned = true;
        list << shown;
    }
    for (const Message &m : m_pinnedMessages) {
        if (m.id != message.id)
            list << m;
    }
    if (list.size() > 3)
        list = list.mid(0, 3);
    m_pinnedMessages = list;
    if (m_pinnedIndex >= m_pinnedMessages.size())
        m_pinnedIndex = 0;
    updatePinnedBanner();
}

void ChatScreen::reportMessage(const Message &message)
{
    QPointer<ChatScreen> self(this);
    // The report request starts only from the dialog's callback, with the reason the user chose.
    showReportReasonDialog(this, QStringLiteral("reportReasonDialog"), texts().report(),
        [self, message](const QString &reason) {
        if (self)
            startDetached(self->_sendReport(message, reason), QStringLiteral("Reporting a message"));
    });
}

QCoro::Task<void> ChatScreen::_sendReport(Message message, QString reason)
{
    QPointer<ChatScreen> alive(this);
    try {
        co_await sl.get<ApiDataSource>()->reportMessage(message.id, reason);
        if (alive)
            showTransientBar(this, texts().reportSent(), { TransientBarKind::Success });
    } catch (const std::exception &error) {
        if (!alive)
            co_return;
        // The check uses the raw exception text, not errorText's stripped form.
        const QString text = QString::fromUtf8(error.what());
        if (isEmailNotVerifiedError(text))
            showEmailNotVerifiedDialog(this);
        else
            showTransientBar(this, texts().failedToSendReport(), { TransientBarKind::Error });
    }
}

void ChatScreen::toggleReaction(const Message &message, const QString &emoji)
{
    // A reaction needs a known signed-in user and a loaded ChatBloc.
    if (!m_actions.userId || !m_chatBloc)
        return;
    // The list's copy is the current one (the sheet's may be older).
    Message current = message;
    if (const auto *loaded = std::get_if<ChatLoaded>(&m_chatBloc->state())) {
        if (const Message *shown = loaded->find(message.id))
            current = *shown;
    }
    startDetached(_toggleReaction(current, emoji), QStringLiteral("Toggling a reaction"));
}

QCoro::Task<void> ChatScreen::_toggleReaction(Message message, QString emoji)
{
    QPointer<ChatScreen> alive(this);
    // The user id as text, the form the reactions' userId field holds.
    const QString user = QString::number(*m_actions.userId);
    // Checks whether this user already has this exact emoji on the message.
    bool had = false;
    for (const MessageReaction &r : message.reactions)
        had = had || (r.emoji == emoji && r.userId == user);
    QList<MessageReaction> next;
    // If the user had it, only that reaction is dropped. If not, all of the user's reactions are
    // dropped and the new one is added, so one user keeps at most one emoji. Example: user has X
    // and taps Y → X goes, Y is added; taps X again → X goes.
    for (const MessageReaction &r : message.reactions) {
        if (had ? !(r.emoji == emoji && r.userId == user) : r.userId != user)
            next << r;
    }
    if (!had) {
        next << MessageReaction { message.id, user, emoji, DateTime::now() };
        if (m_list)
            m_list->showReactionBurst(emoji);
    }
    // The list updates before the request. On failure the message's reactions as they were before
    // the tap are restored.
    m_chatBloc->add(UpdateMessageReactionsEvent { message.id, next });
    try {
        if (had)
            co_await sl.get<ApiDataSource>()->removeReaction(message.id, emoji);
        else
            co_await sl.get<ApiDataSource>()->addReaction(message.id, emoji);
    } catch (const std::exception &error) {
        if (!alive)
            co_return;
        if (m_chatBloc)
            m_chatBloc->add(UpdateMessageReactionsEvent { message.id, message.reactions });
        if (isEmailNotVerifiedError(QString::fromUtf8(error.what())))
            showEmailNotVerifiedDialog(this);
    }
}

// ---- The peer ----

void ChatScreen::blockPeer()
{
    const AppLocalizations l10n = texts();
    // With no peer id there is nothing to block; the bar stays for 4000.
    if (!m_peerUserId) {
        showTransientBar(this, l10n.peerUnknown(), { TransientBarKind::Error, 4000 });
        return;
    }
    const std::int64_t peerId = *m_peerUserId;
    // The dialog names the peer by username when known, and by numeric id otherwise.
    const QString peer = m_peerUsername && !m_peerUsername->isEmpty() ? *m_peerUsername : QString::number(peerId);
    QPointer<ChatScreen> self(this);
    // Cancel carries no handler and only closes the dialog.
    AlertAction cancel { QStringLiteral("blockCancel"), l10n.cancel(), AlertAction::Kind::Text, {} };
    AlertAction confirm { QStringLiteral("blockConfirm"), l10n.block(), AlertAction::Kind::Destructive,
        [self, peerId, peer] {
            if (self)
                startDetached(self->_blockPeer(peerId, peer), QStringLiteral("Blocking a user"));
        } };
    std::vector<AlertAction> actions;
    actions.push_back(std::move(cancel));
    actions.push_back(std::move(confirm));
    showAlertDialog(this, QStringLiteral("blockPeerDialog"), l10n.blockPeerQuestion(), l10n.blockPeerMessage(peer),
        std::move(actions));
}

QCoro::Task<void> ChatScreen::_blockPeer(std::int64_t peerId, QString peerName)
{
    QPointer<ChatScreen> alive(this);
    try {
        co_await sl.get<ApiDataSource>()->blockUser(peerId);
    } catch (const std::exception &error) {
        if (alive)
            showTransientBar(this, texts().blockPeerFailed(errorText(error)), { TransientBarKind::Error });
        co_return;
    }
    if (!alive)
        co_return;
    showTransientBar(this, texts().peerBlocked(peerName), { TransientBarKind::Success });
    // After a successful block the page closes.
    goBack();
}

void ChatScreen::openChatInfo()
{
    // Chat info is opened by the numeric id when loaded, and by the route's id otherwise.
    const QString key = m_chatId.value_or(m_args.chatId);
    openPage(
        this, { routerFor(this).namedLocation(QStringLiteral("chat-info"), { { QStringLiteral("chatId"), key } }) });
}

void ChatScreen::openLeaderboard()
{
    // The leaderboard uses navigationKey, so a direct chat's id found by lookup is used before the
    // route's id.
    const QString key = navigationKey();
    openPage(this,
        { routerFor(this).namedLocation(QStringLiteral("chat-leaderboard"), { { QStringLiteral("chatId"), key } }) });
}

void ChatScreen::openModeration()
{
    startDetached(_moderate(std::nullopt), QStringLiteral("Opening moderation"), DetachedTaskKind::waitsForUser);
}

void ChatScreen::openPeerProfile()
{
    // Without a peer username there is no profile to open, so the chat info opens instead.
    if (!m_peerUsername || m_peerUsername->isEmpty()) {
        openChatInfo();
        return;
    }
    UserProfileInputs inputs;
    inputs.username = *m_peerUsername;
    inputs.userId = m_peerUserId;
    if (m_peer) {
        inputs.name = m_peer->name;
        inputs.avatarEmoji = m_peer->avatarEmoji;
        inputs.avatarColor = m_peer->avatarColor;
        inputs.bio = m_peer->bio;
    }
    inputs.fromChatId = m_chatId.value_or(m_args.chatId);
    // The origin chat's name falls back to the route's name until a title is known.
    inputs.fromChatName = m_chatName.isEmpty() ? m_args.name : m_chatName;
    openUserProfilePage(this, inputs);
}

void ChatScreen::navigateToUserProfile(const MessageSender &sender)
{
    // Senders without a username are not opened. An id of 0 is treated as unknown and left out of
    // the inputs.
    if (!sender.username || sender.username->isEmpty())
        return;
    UserProfileInputs inputs;
    inputs.username = *sender.username;
    inputs.name = sender.name;
    inputs.avatarEmoji = sender.avatarEmoji;
    inputs.avatarColor = sender.avatarColor;
    inputs.bio = sender.bio;
    if (sender.id != 0)
        inputs.userId = sender.id;
    inputs.fromChatId = m_chatId.value_or(m_args.chatId);
    inputs.fromChatName = m_chatName.isEmpty() ? m_args.name : m_chatName;
    openUserProfilePage(this, inputs);
}

} // namespace moxil
