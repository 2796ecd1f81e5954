/*
 * Holds the chats as a flat list model: setChats replaces the list, rowOfKey finds a row by its
 * chat key, and data() answers the shown name or the key by role.
 */
#include "presentation/pages/chats/chats_list_model.h"

#include "presentation/pages/chats/chat_item.h"

namespace moxil {

void ChatsListModel::setChats(QList<Chat> chats)
{
    // Same rows in place: only a redraw, so the view keeps its scroll position and current row.
    if (chats.size() == m_chats.size()) {
        // An equal count is treated as the same rows even if the chats differ; only a change in
        // length resets the model.
        m_chats = std::move(chats);
        if (!m_chats.isEmpty())
            emit dataChanged(index(0), index(int(m_chats.size()) - 1));
        return;
    }
    beginResetModel();
    m_chats = std::move(chats);
    endResetModel();
}

int ChatsListModel::rowOfKey(const QString &key) const
{
    // A linear search; with duplicate keys the first row wins.
    for (int i = 0; i < m_chats.size(); ++i) {
        if (chatRowKey(m_chats[i]) == key)
            return i;
    }
    return -1;
}

int ChatsListModel::rowCount(const QModelIndex &parent) const
{
    // A list has no children, so a valid parent has zero rows.
    return parent.isValid() ? 0 : int(m_chats.size());
}

QVariant ChatsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_chats.size())
        return {};
    const Chat &chat = m_chats[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return chatShownName(chat);
    case KeyRole:
        return chatRowKey(chat);
    default:
        return {};
    }
}

} // namespace moxil
