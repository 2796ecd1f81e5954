#pragma once

// The roles page's member list: one painted row per member (model/view). A row shows a round avatar with
// the name's first letter in the role's colour, the name, and the role's label in its colour; every row but
// the owner's carries a chevron and opens the member's edit sheet. objectName "memberList".

#include "domain/entities/chat_member.h"

#include <QAbstractListModel>
#include <QList>
#include <QListView>

namespace moxil {

class MemberListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setMembers(QList<ChatMember> members);
    const ChatMember &member(int row) const { return m_members.at(row); }
    const QList<ChatMember> &members() const { return m_members; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<ChatMember> m_members;
};

class MemberListView : public QListView {
    Q_OBJECT

public:
    explicit MemberListView(QWidget *parent = nullptr);

    MemberListModel *memberModel() const { return m_model; }

signals:
    // A row that may be edited was clicked.
    void memberActivated(int row);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    MemberListModel *m_model;
};

} // namespace moxil
