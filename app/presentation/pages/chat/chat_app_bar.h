#pragma once

// The conversation's app bar: a back arrow (on the right-hand panel, while the panel has a back step), the
// chat's flag avatar with its name (and, for a group chat with members, the member count under it) as one
// clickable title, and the actions: help; for a group chat leaderboard, moderation (with at least one
// moderation right) and info; for a direct chat block.
//
// Object names: "chatAppBar", "chatBackButton", "chatTitleButton", "chatAvatar", "chatTitle", "chatSubtitle",
// "chatHelpButton", "chatLeaderboardButton", "chatModerationButton", "chatBlockButton", "chatInfoButton".

#include "domain/entities/chat_actions.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace moxil {

class ChatFlagAvatar;

// At least one of the rights that the moderation page serves.
bool hasModerationRights(const ChatActions &actions);

class ChatAppBar : public QWidget {
    Q_OBJECT

public:
    explicit ChatAppBar(QWidget *parent = nullptr);

    void setChat(const QString &name, const QString &icon, const QString &color, qint64 memberCount, bool isDirect);
    void setActions(const ChatActions &actions);
    QString title() const;

signals:
    void backRequested();
    void titleClicked();
    void helpClicked();
    void leaderboardClicked();
    void moderationClicked();
    void blockClicked();
    void infoClicked();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void retranslate();
    void updateVisibility();
    void alignTexts();
    QToolButton *action(const QString &name, const QString &icon);

    QToolButton *m_back = nullptr;
    bool m_onPanel = false; // shows the back step of the panel page it sits in
    QWidget *m_titleButton = nullptr;
    ChatFlagAvatar *m_avatar = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QToolButton *m_help = nullptr;
    QToolButton *m_leaderboard = nullptr;
    QToolButton *m_moderation = nullptr;
    QToolButton *m_block = nullptr;
    QToolButton *m_info = nullptr;
    QString m_name;
    qint64 m_memberCount = 0;
    bool m_isDirect = false;
    ChatActions m_actions;
};

} // namespace moxil
