#pragma once

// Every member of one chat with the member's role (route "chat-roles", or pushed on the right panel of a
// wide window), with a refresh action; a row other than the owner's opens the member edit sheet. The page
// checks no rights; the backend accepts or refuses each change.
//
// Object names: "chatRolesPage", "chatRolesTitle", "chatRolesRefresh", "memberList", "chatRolesSpinner",
// "chatRolesError", "chatRolesErrorMessage", "chatRolesRetry"; the sheet as in member_edit_sheet.h.

#include <QPointer>
#include <QWidget>

#include <memory>

class QToolButton;

namespace moxil {

class ChatMembersBloc;
class LoadStateView;
class MemberListView;
class ModalOverlay;
class PageAppBar;

class ChatRolesPage : public QWidget {
    Q_OBJECT

public:
    explicit ChatRolesPage(QString chatId, QWidget *parent = nullptr);
    ~ChatRolesPage() override;

    const QString &chatId() const { return m_chatId; }
    ChatMembersBloc *bloc() const { return m_bloc.get(); }
    MemberListView *list() const { return m_list; }
    LoadStateView *body() const { return m_body; }

    void load();
    // Opens the edit sheet of the row's member; nothing for the owner's row.
    ModalOverlay *editMember(int row);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void render();

    QString m_chatId;
    std::unique_ptr<ChatMembersBloc> m_bloc;
    bool m_started = false;
    PageAppBar *m_bar;
    QToolButton *m_refresh;
    LoadStateView *m_body;
    MemberListView *m_list;
};

} // namespace moxil
