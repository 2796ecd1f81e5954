#pragma once

// The member edit sheet: the member's name with a close button, the role as five segments (viewer, member,
// local, moderator, admin) and the seven rights as switches, and a save button. A member whose role the
// sheet does not offer (banned, or a role it does not know) opens with no segment chosen and a line naming
// the current role: saving without choosing keeps that role. A save keeps the sheet open until the backend
// answers; a refusal leaves every choice in place.
//
// Object names: "memberEditSheet", "memberSheetName", "memberSheetClose", "roleSegment_<role>",
// "currentRoleHint", "perm_<json key>" (the switches), "memberSaveButton", "memberSaveSpinner".

#include "domain/entities/chat_member.h"
#include "presentation/bloc/chat_admin/chat_roles.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;

namespace moxil {

class ButtonRow;
class ChatMembersBloc;
class ModalOverlay;
class ProgressIndicator;

class MemberEditSheet : public QWidget {
    Q_OBJECT

public:
    MemberEditSheet(ChatMember member, ChatMembersBloc *bloc, QWidget *parent = nullptr);

    // Opens the sheet at the bottom of the window of `context`.
    static ModalOverlay *open(QWidget *context, const ChatMember &member, ChatMembersBloc *bloc);

    // What a save sends now.
    MemberEditForm form() const { return m_form; }
    bool isSaving() const { return m_saving; }
    void save();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void styleSegments();
    void setSaving(bool saving);
    void close();

    ChatMember m_member;
    QPointer<ChatMembersBloc> m_bloc; // owned by the roles page, which may go first
    MemberEditForm m_form;
    bool m_saving = false;
    QLabel *m_name;
    QPushButton *m_closeButton;
    QLabel *m_roleHeading;
    QLabel *m_currentRole;
    QButtonGroup *m_roles;
    ButtonRow *m_segments = nullptr;
    QLabel *m_permissionsHeading;
    QList<QPair<QLabel *, QCheckBox *>> m_permissions;
    QPushButton *m_saveButton;
    ProgressIndicator *m_spinner;
};

} // namespace moxil
