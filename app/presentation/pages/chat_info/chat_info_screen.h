#pragma once

// A chat's information page (route "chat-info", or pushed on the right-hand panel by the conversation
// screen): the chat's public face and what the user's standing allows — edit (owner), invite, notifications,
// leave, territory, roles, bans, clearing the history (owner) and the message lifetime.
//
// It makes its own ChatInfoBloc when built, loads the chat key at once and closes the holder when it goes.
// A reload (retry, a saved edit or lifetime: ChatInfoNotifier) shows the spinner again.
//
// Leaving goes by the chat's numeric id (whatever key the page was opened with) and then removes the chat
// from the local cache; a failed removal after a successful leave is reported as such, never as a failed
// leave. The notifications switch moves at once and moves back silently when the request fails.
//
// Object names: "chatInfoScreen", "chatInfoEditButton", "chatInfoSpinner", "chatInfoError",
// "chatInfoErrorMessage", "chatInfoRetry", and those of ChatInfoContent; dialogs "leaveChatDialog"
// ("leaveChatCancel", "leaveChatConfirm") and "clearHistoryDialog" ("clearHistoryCancel", "clearHistoryConfirm").

#include "domain/entities/chat.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace moxil {

class ChatInfoBloc;
class ChatInfoContent;
class PageAppBar;

class ChatInfoScreen : public QWidget {
    Q_OBJECT

public:
    explicit ChatInfoScreen(QString chatId, QWidget *parent = nullptr);
    ~ChatInfoScreen() override;

    const QString &chatId() const { return m_chatId; }
    ChatInfoBloc *bloc() const { return m_bloc.get(); }
    ChatInfoContent *content() const { return m_content; }
    QToolButton *editButton() const { return m_edit; }
    std::optional<bool> notificationsOverride() const { return m_notificationsOverride; }
    bool isLeaving() const { return m_leaving; }
    bool isClearing() const { return m_clearing; }

    void reload();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void render();
    void confirmLeave();
    void confirmClearHistory();
    QCoro::Task<void> _leaveChat();
    QCoro::Task<void> _clearChatHistory();
    QCoro::Task<void> _toggleNotifications(bool on);
    void openEdit();
    void openInvite();
    void openTerritory();
    void openRoles();
    void openBans();
    void openLifetime();
    void copyLink();

    QString m_chatId;
    std::unique_ptr<ChatInfoBloc> m_bloc;
    std::optional<bool> m_notificationsOverride;
    bool m_leaving = false;
    bool m_clearing = false;

    PageAppBar *m_bar;
    QToolButton *m_edit;
    QStackedWidget *m_stack;
    QWidget *m_spinnerPage;
    QWidget *m_errorPage;
    QLabel *m_errorMessage;
    QPushButton *m_retry;
    ChatInfoContent *m_content;
};

} // namespace moxil
