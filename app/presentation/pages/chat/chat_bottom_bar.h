#pragma once

// The bottom of a conversation, chosen from the user's rights in the chat (first match wins): a banned user
// sees the ban notice; one who may write, the composer; one who may neither write nor join, nothing as a
// guest and the read-only notice otherwise; anyone else, the join button (a spinner while joining).
// The composer lives as long as this bar, so its text survives a change of rights.
//
// Object names: "chatBottomBar", "bannedBar", "banReason", "banExpires", "readOnlyBar", "joinBar",
// "joinChatButton", "joinSpinner", the composer's own.

#include "domain/entities/chat_actions.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace moxil {

class ChatComposer;
class ProgressIndicator;

enum class ChatBottomBarKind { none, banned, composer, readOnly, join };

ChatBottomBarKind chooseBottomBar(const ChatActions &actions);

class ChatBottomBar : public QWidget {
    Q_OBJECT

public:
    explicit ChatBottomBar(QWidget *parent = nullptr);

    void setActions(const ChatActions &actions);
    void setJoining(bool joining);
    ChatBottomBarKind kind() const { return m_kind; }
    ChatComposer *composer() const { return m_composer; }

signals:
    void joinRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    // The colours, from the current theme.
    void restyle();

    ChatActions m_actions;
    ChatBottomBarKind m_kind = ChatBottomBarKind::none;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_banned = nullptr;
    QLabel *m_banReason = nullptr;
    QLabel *m_banExpires = nullptr;
    QWidget *m_readOnly = nullptr;
    QLabel *m_readOnlyText = nullptr;
    QWidget *m_join = nullptr;
    QPushButton *m_joinButton = nullptr;
    ProgressIndicator *m_joinSpinner = nullptr;
    ChatComposer *m_composer = nullptr;
};

} // namespace moxil
