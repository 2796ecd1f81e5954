#pragma once

// Acting on one user of one chat (route "chat-moderation" with the rights and target in the extra, or pushed
// on the right panel of a wide window): the username field, pre-filled with the target, and one card per
// action the current user's rights allow (temporary block, delete all messages, permanent ban). A ban keeps
// the page open with the same name for a further action; deleting the messages closes the page with the
// result true, so the conversation loads its messages again.
//
// Object names: "chatModerationPage", "chatModerationTitle", "moderationUsernameField", "moderationSpinner",
// "moderationForm", "actionTempBlock", "actionDeleteMessages", "actionPermanentBan"; the dialogs
// "tempBlockDialog" (with "hoursSlider", "tempBlockReason"), "permanentBanDialog" ("permanentBanReason"),
// "deleteMessagesDialog", each with "dialogConfirm" and "dialogCancel".

#include "domain/entities/chat_actions.h"

#include <QObject>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>

class QLabel;
class QStackedWidget;

namespace moxil {

class ChatModerationBloc;
class ModalOverlay;
class ModerationActionTile;
class PageAppBar;
class UsernameField;

// Tells an opener on the route stack that a moderation page went away and whether it deleted messages.
class ModerationResults : public QObject {
    Q_OBJECT

public:
    static ModerationResults *instance();

signals:
    void pageClosed(const QString &chatId, bool messagesDeleted);
};

class ChatModerationPage : public QWidget {
    Q_OBJECT

public:
    ChatModerationPage(
        QString chatId, ChatActions actions, std::optional<QString> targetUsername, QWidget *parent = nullptr);
    ~ChatModerationPage() override;

    const QString &chatId() const { return m_chatId; }
    const ChatActions &actions() const { return m_actions; }
    ChatModerationBloc *bloc() const { return m_bloc.get(); }
    UsernameField *usernameField() const { return m_username; }
    // The action cards shown, in order.
    QList<ModerationActionTile *> actionTiles() const;

    ModalOverlay *showTempBlockDialog();
    ModalOverlay *showPermanentBanDialog();
    ModalOverlay *confirmDeleteMessages();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void render();
    void closeWithResult();
    QString usernameInput() const;

    QString m_chatId;
    ChatActions m_actions;
    std::unique_ptr<ChatModerationBloc> m_bloc;
    bool m_messagesDeleted = false;
    PageAppBar *m_bar;
    QStackedWidget *m_stack;
    QWidget *m_spinnerPage;
    QWidget *m_form;
    QLabel *m_userHeading;
    QLabel *m_actionsHeading;
    UsernameField *m_username;
    ModerationActionTile *m_tempBlock = nullptr;
    ModerationActionTile *m_deleteMessages = nullptr;
    ModerationActionTile *m_permanentBan = nullptr;
};

// Opens the moderation page (openPage) and completes when the page goes away, true when it deleted the
// user's messages.
QCoro::Task<bool> openChatModeration(
    QWidget *context, QString chatId, ChatActions actions, std::optional<QString> targetUsername);

} // namespace moxil
