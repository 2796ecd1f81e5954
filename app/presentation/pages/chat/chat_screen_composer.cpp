// ChatScreen's composer: the reply target, sending what was typed, and the draft kept while typing.

#include "presentation/pages/chat/chat_screen.h"

#include "core/di/service_locator.h"
#include "core/utils/background_task.h"
#include "core/utils/log_categories.h"
#include "data/local/local_database.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chat/chat_bloc.h"
#include "presentation/bloc/chat/chat_text.h"
#include "presentation/bloc/chat/message_split.h"
#include "presentation/pages/chat/chat_composer.h"
#include "presentation/widgets/transient_bar.h"

#include <QTimer>

namespace moxil {

namespace {

// Falls back to a default-constructed AppLocalizations when none is available, so callers always
// get a usable set of texts.
AppLocalizations texts()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

} // namespace

void ChatScreen::setReplyTo(const std::optional<Message> &message)
{
    if (ChatComposer *c = composer())
        c->setReplyTo(message);
}

void ChatScreen::sendMessage()
{
    ChatComposer *c = composer();
    if (!c)
        return;
    // The text is trimmed before sending, so surrounding whitespace never goes out, and a blank
    // composer sends nothing while keeping its content.
    QString text = c->text().trimmed();
    if (text.isEmpty())
        return;
    // Nothing typed is dropped: without a loaded conversation or a known user the text stays.
    if (!m_chatBloc || !m_actions.userId || !m_chatBloc->is<ChatLoaded>() || !m_chatId)
        return;
    // The reply is composed before the length check, so the quoted part counts toward the parts
    // limit as well.
    if (c->replyTo())
        text = composeReply(*c->replyTo(), text);
    // Too many parts shows an error bar and returns before the reply target is cleared or the
    // field emptied, so the user can shorten the text and retry.
    if (splitMessageParts(text).size() > messagesplit::maxParts) {
        showTransientBar(this, texts().messageTooLong(), { TransientBarKind::Error });
        return;
    }
    c->setReplyTo(std::nullopt);

    Message message;
    message.chatId = *m_chatId;
    message.senderId = *m_actions.userId;
    message.content = text;
    message.type = MessageType::text;
    message.sentAt = DateTime::now();
    // A positive TTL sets the expiry in microseconds: 7 days adds 7 × 86400 × 1,000,000 =
    // 604,800,000,000 µs to sentAt; the LL literals keep that product in 64 bits. Zero or less
    // leaves expiresAt unset.
    if (m_messageTtlDays > 0)
        message.expiresAt
            = DateTime::fromMicros(message.sentAt.micros() + m_messageTtlDays * 86400LL * 1000000LL, false);
    message.status = MessageStatus::sending;
    m_chatBloc->add(SendMessageEvent { message });

    c->clear();
    // Stopping the timer after clearing keeps a pending autosave from running after the stored
    // draft is deleted.
    m_draftTimer->stop();
    startDetached(sl.get<LocalDatabase>()->deleteDraft(*m_chatId), QStringLiteral("Deleting a draft"));
}

void ChatScreen::onDraftChanged()
{
    // Each change restarts the single timer, so saveDraftNow runs only once typing pauses.
    m_draftTimer->start();
}

void ChatScreen::saveDraftNow()
{
    if (!m_chatId || !composer())
        return;
    const QString text = composer()->text();
    try {
        LocalDatabase &db = *sl.get<LocalDatabase>();
        // Whitespace-only text deletes the stored draft instead of saving it; an exception raised
        // while looking up the database or starting the task is logged, but failures inside the
        // detached task are not caught here.
        if (!text.trimmed().isEmpty())
            startDetached(db.saveDraft(*m_chatId, text), QStringLiteral("Saving a draft"));
        else
            startDetached(db.deleteDraft(*m_chatId), QStringLiteral("Deleting a draft"));
    } catch (const std::exception &error) {
        qCWarning(chatLog) << "ChatScreen: the draft was not saved:" << error.what();
    }
}


QCoro::Task<void> ChatScreen::restoreDraft(QString chatId)
{
    // The screen can be destroyed while the read is awaited; the QPointer turns null then and the
    // coroutine stops without touching members.
    QPointer<ChatScreen> alive(this);
    std::optional<QString> draft;
    try {
        draft = co_await sl.get<LocalDatabase>()->getDraft(chatId);
    } catch (const std::exception &error) {
        // A failed read is logged and treated as having no draft.
        qCWarning(chatLog) << "ChatScreen: reading the draft failed:" << error.what();
    }
    if (!alive || !draft || draft->isEmpty() || !composer())
        co_return;
    // The draft only fills an empty composer, so text typed while it was being read is not
    // overwritten.
    if (composer()->text().isEmpty())
        composer()->setText(*draft);
}

} // namespace moxil
