/*
 * Builds and drives one conversation page as a stack of pages: a progress page shown at once, an
 * error page made on the first failed chat-info load, and the conversation view built on the first
 * successful one. In regular mode a ChatInfoBloc loads the chat, and each loaded result goes
 * through applyChatInfo. For a chat id not yet set up, applyChatInfo runs oneTimeSetUp, which
 * builds the conversation, joins the socket room, restores the draft and creates the ChatBloc.
 * ChatBloc states and socket frames are both handled later from the event loop, and rendering is
 * merged into one pass per turn through m_renderQueued. The destructor closes both blocs, leaves
 * the room and saves the draft.
 */
#include "presentation/pages/chat/chat_screen.h"

#include "core/di/provider.h"
#include "core/di/service_locator.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/utils/background_task.h"
#include "core/utils/log_categories.h"
#include "data/datasources/socket/socket_data_source.h"
#include "data/local/local_database.h"
#include "data/sync/dm_repository.h"
#include "data/sync/sync_service.h"
#include "domain/usecases/get_chat_messages_usecase.h"
#include "domain/usecases/send_message_usecase.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chat/chat_bloc.h"
#include "presentation/bloc/chat/chat_frames.h"
#include "presentation/bloc/chat/chat_text.h"
#include "presentation/bloc/chat_info/chat_info_bloc.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/pages/chat/chat_app_bar.h"
#include "presentation/pages/chat/chat_bottom_bar.h"
#include "presentation/pages/chat/chat_composer.h"
#include "presentation/pages/chat/message_list/message_list_view.h"
#include "presentation/pages/chat/pinned_banner.h"
#include "presentation/pages/chats/chats_navigation.h"
#include "presentation/widgets/centred_column.h"
#include "presentation/widgets/chat_background.h"
#include "presentation/widgets/dialogs/help_dialog.h"
#include "presentation/widgets/dialogs/shared_dialogs.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/transient_bar.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace moxil {

namespace {

// Gives the current localisation when one is available, and a default-constructed AppLocalizations
// otherwise, so callers never handle an empty optional.
AppLocalizations texts()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

// Makes a size×size label whose contents are scaled to fill it. The label has no parent; the
// layout or column it is added to takes it over.
QLabel *iconLabel(const QString &name, const QColor &colour, int size)
{
    auto *label = new QLabel;
    label->setPixmap(materialPixmap(name, colour, size, 2.0));
    label->setFixedSize(size, size);
    label->setScaledContents(true);
    return label;
}

} // namespace

// Only the progress page and the draft timer are made here. The conversation waits for the first
// chat-info result, and the error page waits for the first failure.
ChatScreen::ChatScreen(ChatScreenArgs args, QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
{
    setObjectName(QStringLiteral("chatScreen"));
    // The key the right-hand panel knows a chat's page by.
    setProperty("pageKey", QStringLiteral("chat-") + m_args.chatId);
    setAutoFillBackground(true);
    // The caller's name is shown only when hasCallersName accepts it. Otherwise the localised
    // fallback is used, which changeEvent refreshes on a language change until the chat loads.
    m_chatName = hasCallersName() ? m_args.name : texts().chatFallbackName();

    m_pages = new QStackedLayout(this);
    m_progressPage = new QWidget(this);
    m_progressPage->setObjectName(QStringLiteral("chatProgressPage"));
    {
        auto *layout = new QVBoxLayout(m_progressPage);
        layout->setContentsMargins(0, 0, 0, 0);
        m_progressBar = bareAppBar(m_progressPage, QStringLiteral("chatProgressAppBar"));
        // While loading, the bar carries only the title: an empty icon and a member count of 0.
        m_progressBar->setChat(m_chatName, QString(), m_chatColor, 0, true);
        hideChatActions(m_progressBar);
        // Help needs nothing of the chat; the chat's own actions wait for the conversation.
        connect(m_progressBar, &ChatAppBar::helpClicked, this, [this] { showChatHelpDialog(this); });
        layout->addWidget(m_progressBar);
        layout->addStretch(1);
        layout->addWidget(new ProgressIndicator(m_progressPage), 0, Qt::AlignCenter);
        layout->addStretch(1);
    }
    m_pages->addWidget(m_progressPage);

    // Single-shot timer of draftDebounceMs (400 ms) that calls saveDraftNow when it fires. The
    // destructor stops it and saves the draft itself, so a pending save is not lost.
    m_draftTimer = new QTimer(this);
    m_draftTimer->setSingleShot(true);
    m_draftTimer->setInterval(draftDebounceMs);
    connect(m_draftTimer, &QTimer::timeout, this, &ChatScreen::saveDraftNow);

    // Direct mode needs both the direct mode and a peer user id. A direct route without a peer id
    // takes the regular flow and loads the chat by the route's id.
    if (m_args.mode == ChatMode::direct && m_args.peerUserId) {
        m_isDirectMode = true;
        m_isDirectLoading = true;
        // The zero-delay timer starts the lookup after the constructor has returned. The task runs
        // detached, so the constructor does not wait for it.
        QTimer::singleShot(0, this, [this] { startDetached(_initDirectChat(), QStringLiteral("Direct chat lookup")); });
    } else {
        startRegularFlow();
    }
}

// App bar for the progress and error pages. Only its back action is wired here, and callers hide
// the controls that have nothing to act on yet.
ChatAppBar *ChatScreen::bareAppBar(QWidget *page, const QString &name)
{
    auto *bar = new ChatAppBar(page);
    bar->setObjectName(name);
    connect(bar, &ChatAppBar::backRequested, this, &ChatScreen::goBack);
    return bar;
}

// Requires ChatAppBar to contain a child widget with each of these four object names, since each
// findChild result is used without a check.
void ChatScreen::hideChatActions(ChatAppBar *bar)
{
    // Before the chat is known these have nothing to act on.
    for (const char *name : { "chatLeaderboardButton", "chatModerationButton", "chatBlockButton", "chatInfoButton" })
        bar->findChild<QWidget *>(QString::fromLatin1(name))->hide();
}

// "Chat" is also ChatScreenArgs' default name. So a route that gave no name is treated like one
// that gave an empty name, e.g. args.name "Chat" → false → fallback title.
bool ChatScreen::hasCallersName() const
{
    // The route's stand-in for a chat opened without a name is no name either.
    return !m_args.name.isEmpty() && m_args.name != QStringLiteral("Chat");
}

// The socket link is cut first so no new frames are queued for this page. Room leaving and marking
// inactive happen only if a chat was loaded, and their exceptions are only logged so none escapes
// the destructor.
ChatScreen::~ChatScreen()
{
    QObject::disconnect(m_socketSubscription);
    if (m_chatBloc)
        m_chatBloc->close();
    if (m_chatInfoBloc)
        m_chatInfoBloc->close();
    if (m_chatId) {
        try {
            sl.get<SocketDataSource>()->leaveChat(*m_chatId);
            sl.get<SyncService>()->markChatInactive(*m_chatId);
        } catch (const std::exception &error) {
            qCWarning(chatLog) << "ChatScreen: leaving the chat failed:" << error.what();
        }
    }
    m_draftTimer->stop();
    saveDraftNow();
}

ChatComposer *ChatScreen::composer() const
{
    // Null until buildConversation has made the bottom bar.
    return m_bottomBar ? m_bottomBar->composer() : nullptr;
}

// The list is re-rendered only once the conversation and the ChatBloc exist. The progress title is
// re-localised only while no chat is loaded and no name came from the caller. The actions are
// hidden again after each setChat.
void ChatScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && m_listErrorText && m_chatBloc)
        render();
    if (event->type() == QEvent::LanguageChange && !m_chatId && !hasCallersName()) {
        m_chatName = texts().chatFallbackName();
        m_progressBar->setChat(m_chatName, QString(), m_chatColor, 0, true);
        hideChatActions(m_progressBar);
    }
    QWidget::changeEvent(event);
}

void ChatScreen::goBack()
{
    closePage(this);
}

// Prefers the key from the last load (the chat's username when it has one), then the numeric id,
// then the route's id. Example: route "42", loaded chat with username "news" → "news"; without a
// username → "42".
QString ChatScreen::chatKey() const
{
    return m_chatKey.value_or(m_chatId.value_or(m_args.chatId));
}

// Unlike chatKey, this never uses the username. It takes the numeric id, then the direct chat's
// id, then the route's id.
QString ChatScreen::navigationKey() const
{
    return m_chatId.value_or(m_directChatId.value_or(m_args.chatId));
}

// ---- Regular flow ----

void ChatScreen::startRegularFlow()
{
    // If the services are missing, the page stays on the progress page and nothing further loads.
    try {
        m_chatInfoBloc = ChatInfoBloc::fromServiceLocator();
    } catch (const std::exception &error) {
        qCWarning(chatLog) << "ChatScreen: no chat info services:" << error.what();
        return;
    }
    connect(m_chatInfoBloc.get(), &BlocBase::stateChanged, this, &ChatScreen::onChatInfoState);
    // Loads by the direct chat's id when a direct lookup found one, and by the route's id
    // otherwise.
    m_chatInfoBloc->add(LoadChatInfoEvent { m_directChatId.value_or(m_args.chatId) });
}

// Runs on each ChatInfoBloc state. Errors pick between staying, the error page and its text;
// loaded states are applied; any other state leaves the current page as it is.
void ChatScreen::onChatInfoState()
{
    if (!m_chatInfoBloc)
        return;
    const ChatInfoState &state = m_chatInfoBloc->state();
    if (const auto *error = std::get_if<ChatInfoError>(&state)) {
        const AppLocalizations l10n = texts();
        showTransientBar(this, l10n.errorLoadingChat(error->message), { TransientBarKind::Error });
        // A reload that fails once the conversation is shown (after an unban, say) leaves it working: the
        // bar says so, and the rights stay as they were until the next result. Only a chat that is gone
        // replaces it.
        if (m_conversation && m_loadedChatId && !error->notFound)
            return;
        // The error page is built once and reused. Its icon comes from the first error only, while
        // its text below is rewritten for each error.
        if (!m_errorPage) {
            m_errorPage = new QWidget(this);
            m_errorPage->setObjectName(QStringLiteral("chatErrorPage"));
            auto *layout = new QVBoxLayout(m_errorPage);
            layout->setContentsMargins(0, 0, 0, 0);
            ChatAppBar *bar = bareAppBar(m_errorPage, QStringLiteral("chatErrorAppBar"));
            // Blank title, and the title and help buttons are hidden too: on this page only the
            // back arrow is left.
            bar->setChat(QString(), QString(), m_chatColor, 0, true);
            hideChatActions(bar);
            bar->findChild<QWidget *>(QStringLiteral("chatTitleButton"))->hide();
            bar->findChild<QWidget *>(QStringLiteral("chatHelpButton"))->hide();
            layout->addWidget(bar);
            m_errorText = centredMessage(QStringLiteral("chatErrorText"), {}, 420);
            QLabel *icon = error->notFound ? iconLabel(QStringLiteral("forum"), QColor(0x9E, 0x9E, 0x9E), 64)
                                           : iconLabel(QStringLiteral("error_outline"), QColor(0xF4, 0x43, 0x36), 64);
            layout->addWidget(centredColumn(m_errorPage, QStringLiteral("chatErrorBody"), { icon, m_errorText }), 1);
            m_pages->addWidget(m_errorPage);
        }
        // A missing chat gets its own text; any other failure shows the error's message.
        m_errorText->setText(error->notFound ? l10n.chatNotFound() : l10n.errorLoadingChat(error->message));
        m_pages->setCurrentWidget(m_errorPage);
        return;
    }
    if (const auto *loaded = std::get_if<ChatInfoLoaded>(&state))
        applyChatInfo(loaded->chat, loaded->actions);
}

// Called on each loaded state, including reloads after an unban. Only the first result for a chat
// id does the one-time set-up; every result refreshes the title, rights, background, list user and
// pinned banner.
void ChatScreen::applyChatInfo(const Chat &chat, const ChatActions &actions)
{
    const bool direct = chat.type == Chat::directType;
    std::optional<std::int64_t> peerId;
    std::optional<QString> peerUsername;
    if (direct) {
        // The peer id comes from the reply's peer when it is non-zero, and from the route
        // otherwise. The peer username also falls back to the route's.
        peerId = chat.peer && chat.peer->id != 0 ? std::optional<std::int64_t>(chat.peer->id) : m_args.peerUserId;
        peerUsername = chat.peer && chat.peer->username ? chat.peer->username : m_args.peerUsername;
    }
    m_chatId = QString::number(chat.id);
    // The page is marked as showing the chat by its numeric id, which is stored as text.
    markShownChat(this, *m_chatId);
    // The key is the chat's username when it is non-empty, and the route's id otherwise; chatKey
    // and message links use it.
    m_chatKey = chat.username && !chat.username->isEmpty() ? *chat.username : m_args.chatId;
    if (direct) {
        // Direct title: the peer's name, else the peer's username, else the chat's own name; empty
        // strings count as absent.
        if (chat.peer && chat.peer->name && !chat.peer->name->isEmpty())
            m_chatName = *chat.peer->name;
        else if (chat.peer && chat.peer->username && !chat.peer->username->isEmpty())
            m_chatName = *chat.peer->username;
        else
            m_chatName = chat.name;
    } else {
        m_chatName = chat.name;
    }
    m_chatIcon = chat.icon;
    m_chatColor = chat.color;
    m_background_ = chat.background;
    m_memberCount = chat.memberCount;
    m_messageTtlDays = chat.messageTtlDays;
    m_pinnedMessages = chat.pinnedMessages;
    // Pins are sorted newest first, and the banner restarts at the newest one on each load.
    sortNewestFirst(m_pinnedMessages);
    m_pinnedIndex = 0;
    m_isDirect = direct;
    m_peerUserId = peerId;
    m_peerUsername = peerUsername;
    m_peer = direct ? chat.peer : std::nullopt;
    m_actions = actions;

    // True on the first load, because m_loadedChatId is still empty, and whenever the loaded id
    // differs. On a repeat, buildConversation returns early, so only the room, bloc and socket
    // subscription are set up again.
    if (m_chatId != m_loadedChatId)
        oneTimeSetUp();

    // The bars, background and list exist here, because oneTimeSetUp has built the conversation by
    // this point.
    m_appBar->setChat(m_chatName, m_chatIcon, m_chatColor, m_memberCount, m_isDirect);
    m_appBar->setActions(m_actions);
    m_background->setChatBackground(m_background_, m_chatColor);
    m_bottomBar->setActions(m_actions);
    m_list->setCurrentUserId(m_actions.userId);
    m_list->setChatIdForNavigation(*m_chatId);
    updatePinnedBanner();
    if (m_pages->currentWidget() != m_conversation)
        m_pages->setCurrentWidget(m_conversation);
}

void ChatScreen::oneTimeSetUp()
{
    // Recorded first, so later results for the same id skip this set-up.
    m_loadedChatId = m_chatId;
    buildConversation();
    const QString chatId = *m_chatId;
    sl.get<SocketDataSource>()->joinChat(chatId);
    // The mark as read and the draft restore run detached, alongside the message load started
    // below.
    startDetached(sl.get<SyncService>()->markChatRead(chatId), QStringLiteral("Marking a chat read"));
    startDetached(restoreDraft(chatId), QStringLiteral("Restoring a draft"));

    m_chatBloc = std::make_unique<ChatBloc>(chatId, sl.get<DmRepository>(), sl.get<GetChatMessagesUsecase>(),
        m_isDirect, *sl.get<LocalDatabase>(), sl.get<SendMessageUsecase>());
    connect(m_chatBloc.get(), &BlocBase::stateChanged, this, &ChatScreen::onChatState);
    // A message deleted while it was being sent reached the backend after all: delete it there too.
    connect(m_chatBloc.get(), &ChatBloc::withdrawnMessageSent, this, [this](const QString &serverId) {
        // Only the id is filled. deleteMessage marks the row as deleting, and because a server id
        // is not a local one, _deleteMessage sends the deletion to the backend.
        Message sent;
        sent.id = serverId;
        deleteMessage(sent);
    });
    // A non-empty target message opens the chat around it; otherwise the latest messages load.
    if (m_args.messageId && !m_args.messageId->isEmpty())
        loadAroundMessage(*m_args.messageId);
    else
        m_chatBloc->add(LoadChatMessagesEvent {});

    // Drops any earlier subscription, so a second set-up does not deliver each frame twice.
    QObject::disconnect(m_socketSubscription);
    m_socketSubscription = connect(
        sl.get<SocketDataSource>().get(), &SocketDataSource::events, this, [this](const nlohmann::json &frame) {
            // Handled from the event loop, never inside the link's emission.
            QMetaObject::invokeMethod(
                this, [this, frame] { onFrame(frame); }, Qt::QueuedConnection);
        });
}

// Idempotent. It builds the app bar, then the background holding the pinned banner, a stacked
// content area (list, spinner, error with retry) and the bottom bar, and wires each control's
// signals to this page's operations.
void ChatScreen::buildConversation()
{
    if (m_conversation)
        return;
    m_conversation = new QWidget(this);
    m_conversation->setObjectName(QStringLiteral("chatConversation"));
    auto *layout = new QVBoxLayout(m_conversation);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_appBar = new ChatAppBar(m_conversation);
    connect(m_appBar, &ChatAppBar::backRequested, this, &ChatScreen::goBack);
    // Whether the title opens the peer's profile or the chat info is decided when it is clicked,
    // from m_isDirect at that moment.
    connect(m_appBar, &ChatAppBar::titleClicked, this, [this] { m_isDirect ? openPeerProfile() : openChatInfo(); });
    connect(m_appBar, &ChatAppBar::infoClicked, this, &ChatScreen::openChatInfo);
    connect(m_appBar, &ChatAppBar::blockClicked, this, &ChatScreen::blockPeer);
    connect(m_appBar, &ChatAppBar::helpClicked, this, [this] { showChatHelpDialog(this); });
    connect(m_appBar, &ChatAppBar::leaderboardClicked, this, &ChatScreen::openLeaderboard);
    connect(m_appBar, &ChatAppBar::moderationClicked, this, &ChatScreen::openModeration);
    layout->addWidget(m_appBar);

    m_background = new ChatBackgroundWidget(m_conversation);
    m_background->setObjectName(QStringLiteral("chatBackground"));
    auto *column = new QVBoxLayout(m_background);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_pinnedBanner = new PinnedBanner(m_background);
    connect(m_pinnedBanner, &PinnedBanner::messageClicked, this, &ChatScreen::scrollToMessage);
    connect(m_pinnedBanner, &PinnedBanner::nextRequested, this, [this] {
        if (m_pinnedMessages.isEmpty())
            return;
        // Cycles through the pins: with 3 pins, index 2 → (2+1) % 3 = 0.
        m_pinnedIndex = (m_pinnedIndex + 1) % int(m_pinnedMessages.size());
        updatePinnedBanner();
    });
    column->addWidget(m_pinnedBanner);

    auto *content = new QWidget(m_background);
    m_content = new QStackedLayout(content);
    m_list = new MessageListView(content);
    m_content->addWidget(m_list);
    auto *spinner = new ProgressIndicator;
    m_listSpinner = centredColumn(content, QStringLiteral("chatListSpinner"), { spinner });
    m_content->addWidget(m_listSpinner);
    m_listErrorText = centredMessage(QStringLiteral("chatListErrorText"), {}, 420);
    auto *retry = new QPushButton;
    retry->setObjectName(QStringLiteral("chatListRetry"));
    retry->setCursor(Qt::PointingHandCursor);
    // Retry reloads from the latest messages, not from a jump target.
    connect(retry, &QPushButton::clicked, this, [this] {
        if (m_chatBloc)
            m_chatBloc->add(LoadChatMessagesEvent {});
    });
    m_listError = centredColumn(content, QStringLiteral("chatListError"),
        { iconLabel(QStringLiteral("error_outline"), QColor(0xF4, 0x43, 0x36), 64), m_listErrorText, retry });
    m_content->addWidget(m_listError);
    // The spinner shows until the first render picks the list or the error.
    m_content->setCurrentWidget(m_listSpinner);
    column->addWidget(content, 1);

    m_bottomBar = new ChatBottomBar(m_background);
    connect(m_bottomBar, &ChatBottomBar::joinRequested, this, &ChatScreen::joinChat);
    ChatComposer *composer = m_bottomBar->composer();
    connect(composer, &ChatComposer::sendRequested, this, &ChatScreen::sendMessage);
    connect(composer, &ChatComposer::draftChanged, this, &ChatScreen::onDraftChanged);
    column->addWidget(m_bottomBar);
    layout->addWidget(m_background, 1);

    connect(m_list, &MessageListView::olderMessagesNeeded, this, [this] {
        if (m_chatBloc)
            m_chatBloc->add(LoadMoreMessagesEvent {});
    });
    connect(m_list, &MessageListView::newerMessagesNeeded, this, [this] {
        if (m_chatBloc)
            m_chatBloc->add(LoadNewerMessagesEvent {});
    });
    // Reaching the bottom marks the chat read again, once a chat id is known.
    connect(m_list, &MessageListView::atBottomChanged, this, [this](bool atBottom) {
        if (atBottom && m_chatId)
            startDetached(sl.get<SyncService>()->markChatRead(*m_chatId), QStringLiteral("Marking a chat read"));
    });
    connect(m_list, &MessageListView::reactionClicked, this, &ChatScreen::toggleReaction);
    connect(m_list, &MessageListView::messageOptionsRequested, this,
        [this](const Message &message, const QRect &) { showMessageOptions(message); });
    connect(m_list, &MessageListView::userProfileRequested, this, &ChatScreen::navigateToUserProfile);
    connect(m_list, &MessageListView::resendRequested, this, [this](const Message &message) {
        if (m_chatBloc)
            m_chatBloc->add(ResendMessageEvent { message });
    });
    connect(m_list, &MessageListView::replyQuoteClicked, this,
        [this](const Message &, const QString &, const QString &) {});
    // Point ids are parsed as integers; a non-numeric id does nothing.
    connect(m_list, &MessageListView::openPointRequested, this, [this](const QString &pointId) {
        bool ok = false;
        const qint64 id = pointId.toLongLong(&ok);
        if (ok)
            openPointById(this, id);
    });

    m_pages->addWidget(m_conversation);
    // Set here and again on every render, so a language change reaches the button.
    retry->setText(texts().retry());
}

// Stores the rights and pushes them to both bars and to the info bloc, so a later info state
// carries the same rights. Each bar is null before the conversation is built.
void ChatScreen::setActions(const ChatActions &actions)
{
    m_actions = actions;
    if (m_bottomBar)
        m_bottomBar->setActions(actions);
    if (m_appBar)
        m_appBar->setActions(actions);
    if (m_chatInfoBloc)
        m_chatInfoBloc->add(UpdateActionsEvent { actions });
}

void ChatScreen::onFrame(const nlohmann::json &frame)
{
    // Frames are dropped until a chat is loaded and its ChatBloc exists.
    if (!m_chatId || !m_chatBloc)
        return;
    ChatFrame read;
    try {
        // The frame is read against this chat and the signed-in user. A frame that fails to parse
        // is logged and dropped.
        read = readChatFrame(frame, *m_chatId, m_actions.userId);
    } catch (const std::exception &error) {
        qCDebug(chatLog) << "Error processing WebSocket message:" << error.what();
        return;
    }
    if (const auto *message = std::get_if<ChatFrameNewMessage>(&read)) {
        m_chatBloc->add(NewMessageEvent { message->message });
    } else if (const auto *ban = std::get_if<ChatFrameBanned>(&read)) {
        // Ban rights are worked out on the page and also sent to the info bloc through setActions.
        setActions(bannedActions(m_actions, *ban));
    } else if (std::holds_alternative<ChatFrameUnbanned>(read)) {
        // The rights after an unban are the backend's to say: show a member's bar now and reload them.
        m_actions = memberActions(m_actions);
        // The bars are updated directly rather than through setActions. The info bloc gets a
        // reload instead of the interim member rights.
        if (m_bottomBar)
            m_bottomBar->setActions(m_actions);
        if (m_appBar)
            m_appBar->setActions(m_actions);
        if (m_chatInfoBloc)
            m_chatInfoBloc->add(LoadChatInfoEvent { *m_chatId });
    } else if (std::holds_alternative<ChatFrameCleared>(read)) {
        // Clearing empties the pins and restarts their index.
        m_pinnedMessages.clear();
        m_pinnedIndex = 0;
        updatePinnedBanner();
    } else if (const auto *reaction = std::get_if<ChatFrameReaction>(&read)) {
        // A reaction counts only for a message in the loaded list. applyReactionFrame returning
        // nothing means no update event is sent.
        const auto *loaded = std::get_if<ChatLoaded>(&m_chatBloc->state());
        const Message *message = loaded ? loaded->find(reaction->messageId) : nullptr;
        if (!message)
            return;
        if (auto next = applyReactionFrame(message->reactions, *reaction, DateTime::now()))
            m_chatBloc->add(UpdateMessageReactionsEvent { reaction->messageId, *next });
    }
}

// ---- The conversation view ----

void ChatScreen::onChatState()
{
    if (!m_chatBloc)
        return;
    // One-shot values are copied out at once, so a later state that arrives before the queued
    // render does not lose them. render then takes each of them one time.
    if (const auto *loaded = std::get_if<ChatLoaded>(&m_chatBloc->state())) {
        if (loaded->sendError)
            m_pendingSendError = loaded->sendError;
        if (loaded->targetMessageId)
            m_pendingTarget = loaded->targetMessageId;
    }
    // Several states in one turn produce a single render, because the flag stays set until the
    // queued call runs.
    if (m_renderQueued)
        return;
    m_renderQueued = true;
    // One render per turn of the event loop, outside the holder's emission.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_renderQueued = false;
            render();
        },
        Qt::QueuedConnection);
}

void ChatScreen::render()
{
    // Nothing is drawn until both the ChatBloc and the conversation's content area exist.
    if (!m_chatBloc || !m_content)
        return;
    const AppLocalizations l10n = texts();
    const ChatState &state = m_chatBloc->state();
    // Loaded shows the list, ChatError shows the error view with its message, and any other state
    // shows the spinner.
    if (const auto *loaded = std::get_if<ChatLoaded>(&state)) {
        m_list->setLoadingOlder(loaded->isLoadingMore);
        m_list->setLoadingNewer(loaded->isLoadingNewer);
        m_list->setHasNewer(loaded->hasNewer);
        m_list->setMessages(loaded->messages);
        m_list->setDeletingIds(m_deletingIds);
        m_content->setCurrentWidget(m_list);
        // std::exchange clears the pending value, so each send error is reported once.
        if (const std::optional<QString> error = std::exchange(m_pendingSendError, std::nullopt))
            reportSendError(*error);
        if (const std::optional<QString> target = std::exchange(m_pendingTarget, std::nullopt)) {
            const QString id = *target;
            // The jump waits for a zero timer, so it runs after this render's handling is done.
            // m_list is checked again when it fires.
            QTimer::singleShot(0, this, [this, id] {
                if (m_list)
                    m_list->jumpToMessage(id);
            });
        }
    } else if (const auto *error = std::get_if<ChatError>(&state)) {
        m_listErrorText->setText(error->message);
        m_content->setCurrentWidget(m_listError);
    } else {
        m_content->setCurrentWidget(m_listSpinner);
    }
    // Refreshes the retry label on each render, which is how a language change reaches it.
    if (auto *retry = m_listError->findChild<QPushButton *>(QStringLiteral("chatListRetry")))
        retry->setText(l10n.retry());
}

void ChatScreen::reportSendError(const QString &error)
{
    // The too-long case is matched by exact text against ChatBloc::tooLongError. It is checked
    // before the email and funds tests, and anything unmatched gets the generic failure bar.
    if (error == QString::fromLatin1(ChatBloc::tooLongError))
        showTransientBar(this, texts().messageTooLong(), { TransientBarKind::Error });
    else if (isEmailNotVerifiedError(error))
        showEmailNotVerifiedDialog(this);
    else if (isInsufficientFundsError(error))
        showInsufficientFundsDialog(this);
    else
        showTransientBar(this, texts().failedToSendMessage(), { TransientBarKind::Error });
}

// Clamps a stale index, e.g. index 2 after the pins shrink to 2 → 0, before handing the list to
// the banner.
void ChatScreen::updatePinnedBanner()
{
    if (!m_pinnedBanner)
        return;
    if (m_pinnedIndex >= m_pinnedMessages.size())
        m_pinnedIndex = 0;
    m_pinnedBanner->setPinned(m_pinnedMessages, m_pinnedIndex);
}

} // namespace moxil
