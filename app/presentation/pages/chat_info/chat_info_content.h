#pragma once

// The body of the chat info screen for a loaded chat: the header (avatar, name, level, members, link,
// description), invite, notifications and leave, the territory preview, the administration block and the
// message lifetime row. Built once and updated in place on every new state, so a live update keeps the
// scroll position. It only shows and reports; the screen acts.
//
// Object names: "chatInfoContent", "chatInfoAvatar", "chatInfoName", "chatInfoLevel", "chatInfoMembers",
// "chatInfoLink", "chatInfoDescription", "chatInfoInvite", "chatInfoNotificationsRow",
// "chatInfoNotificationsSwitch", "chatInfoLeave", "chatInfoLeaveSpinner", "chatInfoMap", "chatInfoAdmin",
// "chatInfoTerritory", "chatInfoRoles", "chatInfoBans", "chatInfoClearHistory", "chatInfoClearSpinner",
// "chatInfoLifetime", "chatInfoLifetimeSubtitle".

#include "domain/entities/chat.h"
#include "domain/entities/chat_actions.h"
#include "presentation/pages/chat_info/chat_info_rules.h"

#include <QScrollArea>

class QLabel;
class QVBoxLayout;

namespace moxil {

class CachedInfoMapWidget;
class ChatFlagAvatar;
class ContentButton;
class ProgressIndicator;
class ToggleSwitch;

class ChatInfoContent : public QScrollArea {
    Q_OBJECT

public:
    explicit ChatInfoContent(QWidget *parent = nullptr);

    void setChat(const Chat &chat, const ChatActions &actions);
    void setNotificationsOn(bool on);
    void setLeaving(bool leaving);
    void setClearing(bool clearing);

    const ChatInfoGates &gates() const { return m_gates; }

signals:
    void linkClicked();
    void inviteClicked();
    void notificationsToggled(bool on);
    void leaveClicked();
    void territoryClicked();
    void rolesClicked();
    void bansClicked();
    void clearHistoryClicked();
    void lifetimeClicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void updateIcons();

    Chat m_chat;
    ChatActions m_actions;
    ChatInfoGates m_gates;
    bool m_leaving = false;
    bool m_clearing = false;

    ChatFlagAvatar *m_avatar;
    QLabel *m_name;
    QLabel *m_level;
    QWidget *m_members;
    QLabel *m_membersIcon;
    QLabel *m_membersText;
    ContentButton *m_link;
    QLabel *m_linkText;
    QLabel *m_linkIcon;
    QLabel *m_description;
    ContentButton *m_invite;
    QWidget *m_notificationsRow;
    QLabel *m_notificationsIcon;
    QLabel *m_notificationsTitle;
    QLabel *m_notificationsHint;
    ToggleSwitch *m_notifications;
    ContentButton *m_leave;
    ProgressIndicator *m_leaveSpinner;
    QWidget *m_leaveSpinnerBox;
    CachedInfoMapWidget *m_map = nullptr;
    QVBoxLayout *m_mapSlot;
    QWidget *m_admin;
    ContentButton *m_territory;
    ContentButton *m_roles;
    ContentButton *m_bans;
    QWidget *m_clearBlock;
    ContentButton *m_clear;
    ProgressIndicator *m_clearSpinner;
    QWidget *m_clearSpinnerBox;
    QWidget *m_lifetime;
    QLabel *m_lifetimeIcon;
    QLabel *m_lifetimeTitle;
    QLabel *m_lifetimeSubtitle;
    QLabel *m_lifetimeChevron;
};

} // namespace moxil
