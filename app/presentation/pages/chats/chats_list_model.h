#pragma once

// The chats of the list as a model: one row per chat in the holder's order. The delegate reads the chat
// straight from chatAt(); the display role is the shown name.

#include "domain/entities/chat.h"
#include "presentation/navigation/focus_landing.h"

#include <QAbstractListModel>
#include <QList>

namespace moxil {

class ChatsListModel : public QAbstractListModel {
    Q_OBJECT

public:
    // A row's chat key (chatRowKey), by which the focus finds the row again (focus_landing.h).
    enum Role { KeyRole = kRowKeyRole };

    using QAbstractListModel::QAbstractListModel;

    void setChats(QList<Chat> chats);
    const QList<Chat> &chats() const { return m_chats; }
    const Chat &chatAt(int row) const { return m_chats.at(row); }
    // The row of the chat with this key, or -1.
    int rowOfKey(const QString &key) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<Chat> m_chats;
};

} // namespace moxil
