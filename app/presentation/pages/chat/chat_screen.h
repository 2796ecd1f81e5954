#pragma once

// The page of one conversation: the route "/chats/:chatId" and the right-hand panel's chat page. It loads
// the chat's information through its own ChatInfoBloc, creates the conversation's ChatBloc on the first
// result, joins the chat's socket room, pages messages in as the list scrolls, keeps the composer's draft,
// sends, joins the chat, jumps to and highlights a message, and performs the per-message actions (delete,
// pin, report, reactions) and the peer's block. In direct mode it first finds the direct chat with the peer
// and shows an empty state with a field for the first message while there is none.
//
// Decisions that differ from the plain reading of the screen's description:
// - a send while the conversation is not loaded, without a known user, or with a text that would need more
//   than three messages keeps the text and the draft (the last case says why in a bar);
// - a composed message's expiry follows the chat's message lifetime (none for an unlimited chat);
// - a deletion is requested at once while the row collapses; closing the chat meanwhile does not cancel it
//   (the cached copy is then removed directly);
// - a failed report has its own text; a failed first direct message puts its text back; after a successful
//   first message the same page continues as the regular conversation of the new chat;
// - ban and unban frames change the screen only when they name the signed-in user;
// - socket frames and the holder's states are handled from the event loop, never inside another emission;
// - the back arrow shows wherever the page is not inside the right-hand panel.
//
// Object names: "chatScreen", "chatProgressPage", "chatErrorPage", "chatErrorText", "chatConversation",
// "chatBackground", "messageListView", "chatListSpinner", "chatListError", "chatListErrorText",
// "chatListRetry", "chatUnknownState", plus those of ChatAppBar, PinnedBanner, ChatBottomBar, ChatComposer
// and DirectEmptyState.

#include "domain/entities/chat.h"
#include "domain/entities/chat_actions.h"
#include "domain/entities/message.h"
#include "presentation/navigation/route_inputs.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

class QStackedLayout;
class QTimer;
class QLabel;

namespace moxil {

class ChatAppBar;
class ChatBackgroundWidget;
class ChatBloc;
class ChatBottomBar;
class ChatComposer;
class ChatInfoBloc;
class DirectEmptyState;
class MessageListView;
class PinnedBanner;

struct ChatScreenArgs {
    QString chatId;
    QString name = QStringLiteral("Chat");
    std::optional<QString> messageId;
    std::optional<std::int64_t> peerUserId;
    ChatMode mode = ChatMode::regular;
    std::optional<QString> peerUsername;
};

class ChatScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int draftDebounceMs = 400;
    static constexpr int jumpContext = 25;
    static constexpr int deleteAnimationMs = 320;

    explicit ChatScreen(ChatScreenArgs args, QWidget *parent = nullptr);
    ~ChatScreen() override;

    const ChatScreenArgs &args() const { return m_args; }
    ChatBloc *chatBloc() const { return m_chatBloc.get(); }
    ChatInfoBloc *chatInfoBloc() const { return m_chatInfoBloc.get(); }
    const ChatActions &actions() const { return m_actions; }
    const std::optional<QString> &chatId() const { return m_chatId; }
    const QList<Message> &pinnedMessages() const { return m_pinnedMessages; }
    int pinnedIndex() const { return m_pinnedIndex; }
    const QSet<QString> &deletingIds() const { return m_deletingIds; }
    MessageListView *messageList() const { return m_list; }
    ChatComposer *composer() const;
    ChatBottomBar *bottomBar() const { return m_bottomBar; }
    ChatAppBar *appBar() const { return m_appBar; }

    // ---- Operations of the page (the controls call them; tests may too) ----
    void sendMessage();
    void joinChat();
    void scrollToMessage(const QString &messageId);
    void loadAroundMessage(const QString &messageId);
    void showMessageOptions(const Message &message);
    void setReplyTo(const std::optional<Message> &message);
    void deleteMessage(const Message &message);
    void pinMessage(const Message &message);
    void reportMessage(const Message &message);
    void toggleReaction(const Message &message, const QString &emoji);
    void blockPeer();
    void openChatInfo();
    void openPeerProfile();
    void navigateToUserProfile(const MessageSender &sender);
    void openLeaderboard();
    void openModeration();

protected:
    void changeEvent(QEvent *event) override;

private:
    // Set-up and modes.
    ChatAppBar *bareAppBar(QWidget *page, const QString &name);
    static void hideChatActions(ChatAppBar *bar);
    bool hasCallersName() const;
    void buildConversation();
    void startRegularFlow();
    QCoro::Task<void> _initDirectChat();
    QCoro::Task<void> _sendFirstDirectMessage();
    void onChatInfoState();
    void applyChatInfo(const Chat &chat, const ChatActions &actions);
    void oneTimeSetUp();
    QCoro::Task<void> restoreDraft(QString chatId);
    void onFrame(const nlohmann::json &frame);
    void setActions(const ChatActions &actions);

    // The conversation view.
    void onChatState();
    void render();
    void reportSendError(const QString &error);
    void updatePinnedBanner();
    void onDraftChanged();
    void saveDraftNow();
    void goBack();
    QString chatKey() const;
    QString navigationKey() const;

    // Actions.
    QCoro::Task<void> _deleteMessage(Message message);
    QCoro::Task<void> _pinMessage(Message message);
    QCoro::Task<void> _sendReport(Message message, QString reason);
    QCoro::Task<void> _toggleReaction(Message message, QString emoji);
    QCoro::Task<void> _blockPeer(std::int64_t peerId, QString peerName);
    QCoro::Task<void> _joinChat();
    QCoro::Task<void> _loadAroundMessage(QString messageId);
    QCoro::Task<void> _moderate(std::optional<QString> targetUsername);
    void copyMessageLink(const Message &message);

    ChatScreenArgs m_args;
    QStackedLayout *m_pages = nullptr;
    QWidget *m_progressPage = nullptr;
    ChatAppBar *m_progressBar = nullptr;
    QWidget *m_errorPage = nullptr;
    QLabel *m_errorText = nullptr;
    QWidget *m_conversation = nullptr;
    DirectEmptyState *m_directEmpty = nullptr;
    ChatAppBar *m_appBar = nullptr;
    ChatBackgroundWidget *m_background = nullptr;
    PinnedBanner *m_pinnedBanner = nullptr;
    QStackedLayout *m_content = nullptr;
    MessageListView *m_list = nullptr;
    QWidget *m_listSpinner = nullptr;
    QWidget *m_listError = nullptr;
    QLabel *m_listErrorText = nullptr;
    ChatBottomBar *m_bottomBar = nullptr;
    QTimer *m_draftTimer = nullptr;

    std::unique_ptr<ChatInfoBloc> m_chatInfoBloc;
    std::unique_ptr<ChatBloc> m_chatBloc;
    QMetaObject::Connection m_socketSubscription;

    std::optional<QString> m_chatId;
    std::optional<QString> m_chatKey;
    std::optional<QString> m_loadedChatId;
    QString m_chatName;
    QString m_chatIcon;
    QString m_chatColor = QStringLiteral("#007AFF");
    qint64 m_memberCount = 0;
    qint64 m_background_ = 0;
    qint64 m_messageTtlDays = 1;
    ChatActions m_actions;
    bool m_isDirect = false;
    std::optional<std::int64_t> m_peerUserId;
    std::optional<QString> m_peerUsername;
    std::optional<ChatPeer> m_peer; // as the direct chat's reply describes the peer
    QList<Message> m_pinnedMessages;
    int m_pinnedIndex = 0;
    QSet<QString> m_deletingIds;
    bool m_isJoining = false;
    bool m_isDirectMode = false;
    bool m_isDirectLoading = false;
    bool m_isDirectEmpty = false;
    bool m_sendingFirstMessage = false;
    std::optional<QString> m_directChatId;

    // One-shot parts of the holder's states, kept until the next render.
    std::optional<QString> m_pendingSendError;
    std::optional<QString> m_pendingTarget;
    bool m_renderQueued = false;
};

} // namespace moxil
