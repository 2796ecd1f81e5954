// ChatScreen in direct mode: finding the direct chat with the peer, and the empty state's first message that
// creates it.

#include "presentation/pages/chat/chat_screen.h"

#include "core/di/service_locator.h"
#include "core/utils/background_task.h"
#include "core/utils/log_categories.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/sync/dm_repository.h"
#include "data/sync/sync_service.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/pages/chat/direct_empty_state.h"
#include "presentation/widgets/transient_bar.h"

#include <QPlainTextEdit>
#include <QStackedLayout>

namespace moxil {

namespace {

// Falls back to a default-constructed AppLocalizations when none is available.
AppLocalizations texts()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

} // namespace

QCoro::Task<void> ChatScreen::_initDirectChat()
{
    // The QPointer lets the coroutine detect that the screen was destroyed during the await and
    // stop.
    QPointer<ChatScreen> alive(this);
    m_isDirectLoading = true;
    std::optional<Chat> chat;
    try {
        chat = co_await sl.get<ApiDataSource>()->startDirectChat(*m_args.peerUserId);
    } catch (const std::exception &error) {
        // A failed lookup is only logged and then handled like a missing chat, which shows the
        // empty state.
        qCDebug(chatLog) << "ChatScreen: direct chat lookup failed:" << error.what();
    }
    if (!alive)
        co_return;
    m_isDirectLoading = false;
    // No chat, or a chat with id 0, means nothing exists yet: the empty state page is built and
    // shown instead of the conversation.
    if (!chat || chat->id == 0) {
        m_isDirectEmpty = true;
        // The title prefers the caller's name, then the peer's username, then the generic
        // localized title.
        m_chatName = hasCallersName() ? m_args.name : m_args.peerUsername.value_or(texts().directMessageTitle());
        m_directEmpty = new DirectEmptyState(m_chatName, m_args.peerUsername.value_or(QString()),
            hasCallersName() ? m_args.name : QString(), this);
        connect(m_directEmpty, &DirectEmptyState::backRequested, this, &ChatScreen::goBack);
        // Each send request runs the first-message coroutine detached; its own guard drops
        // overlapping requests.
        connect(m_directEmpty, &DirectEmptyState::sendRequested, this,
            [this] { startDetached(_sendFirstDirectMessage(), QStringLiteral("First direct message")); });
        m_pages->addWidget(m_directEmpty);
        m_pages->setCurrentWidget(m_directEmpty);
        co_return;
    }
    // An existing chat stores its id as text and goes straight into the regular conversation flow.
    m_isDirectEmpty = false;
    m_directChatId = QString::number(chat->id);
    startRegularFlow();
}

QCoro::Task<void> ChatScreen::_sendFirstDirectMessage()
{
    // One first message at a time: a second would create the chat's flow twice.
    if (!m_directEmpty || m_sendingFirstMessage)
        co_return;
    const QString text = m_directEmpty->field()->toPlainText().trimmed();
    if (text.isEmpty())
        co_return;
    QPointer<ChatScreen> alive(this);
    // Tracks the empty state separately, since it can be replaced or deleted while the send is
    // awaited.
    QPointer<DirectEmptyState> emptyState(m_directEmpty);
    m_sendingFirstMessage = true;
    m_directEmpty->setSending(true);
    // The field is cleared at once and refilled only if the send fails.
    m_directEmpty->field()->clear();
    try {
        const Chat chat = co_await sl.get<ApiDataSource>()->startDirectChat(*m_args.peerUserId);
        // The signed-in user comes from the SyncService value, else from the server; with neither,
        // StateError sends control into the catch block.
        std::optional<std::int64_t> me = SyncService::currentUserId;
        if (!me)
            me = co_await sl.get<ApiDataSource>()->getCurrentUserId();
        if (!me)
            throw StateError(QStringLiteral("no signed-in user"));
        co_await sl.get<DmRepository>()->sendText(chat.id, text, *me);
        if (!alive)
            co_return;
        m_sendingFirstMessage = false;
        // If the empty state is gone or another one replaced it, the page is left as it is and
        // only the sending flag is reset.
        if (!emptyState || emptyState != m_directEmpty)
            co_return;
        // The conversation of the new chat continues on this page and shows the message from the cache.
        m_directChatId = QString::number(chat.id);
        m_isDirectEmpty = false;
        m_pages->removeWidget(m_directEmpty);
        m_directEmpty->deleteLater();
        m_directEmpty = nullptr;
        // The progress page is shown while startRegularFlow loads the new chat.
        m_pages->setCurrentWidget(m_progressPage);
        startRegularFlow();
    } catch (const std::exception &error) {
        qCWarning(chatLog) << "ChatScreen: first direct message failed:" << error.what();
        // Every step after the failure needs the screen, so it stops if the screen is gone.
        if (!alive)
            co_return;
        m_sendingFirstMessage = false;
        if (!emptyState)
            co_return;
        emptyState->setSending(false);
        // The text is put back only when the field is still empty, so anything typed since is
        // kept.
        if (emptyState->field()->toPlainText().trimmed().isEmpty())
            emptyState->field()->setPlainText(text);
        showTransientBar(this, texts().firstMessageFailed(), { TransientBarKind::Error, 4000 });
    }
}

} // namespace moxil
