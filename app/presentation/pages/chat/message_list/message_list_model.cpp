/*
 * Keeps the shown messages oldest first and turns each new newest-first list into row removals,
 * insertions and data changes. It falls back to a reset when the ids that survive change their
 * order, or when none survive. rowOf looks ids up in a hash that is rebuilt lazily: each change to
 * m_rows sets m_indexDirty, and the next lookup rebuilds the hash. setMessages removes duplicate
 * ids and reverses the list, checks the order of the survivors, removes rows from the bottom up,
 * then inserts and updates rows from the top down.
 */
#include "presentation/pages/chat/message_list/message_list_model.h"

#include "presentation/bloc/chat/reply_format.h"

#include <QSet>

namespace moxil {

MessageListModel::MessageListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int MessageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : size();
}

QVariant MessageListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= size())
        return {};
    const Message &message = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // The display text is the message body taken from its content.
        return messageBody(message.content);
    case IdRole:
        return message.id;
    case MessageRole:
        return QVariant::fromValue(message);
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const
{
    auto names = QAbstractListModel::roleNames();
    names.insert(IdRole, "messageId");
    names.insert(MessageRole, "message");
    return names;
}

int MessageListModel::rowOf(const QString &messageId) const
{
    // The mutable hash and flag let a const lookup rebuild the index. An unknown id gives -1.
    if (m_indexDirty) {
        m_rowById.clear();
        m_rowById.reserve(m_rows.size());
        for (int i = 0; i < size(); ++i)
            m_rowById.insert(m_rows.at(i).id, i);
        m_indexDirty = false;
    }
    return m_rowById.value(messageId, -1);
}

void MessageListModel::reset(QList<Message> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_indexDirty = true;
    endResetModel();
}

void MessageListModel::setMessages(const QList<Message> &newestFirst)
{
    // Oldest first, first (newest) copy of a duplicated id kept.
    QList<Message> incoming;
    incoming.reserve(newestFirst.size());
    QHash<QString, int> incomingPos;
    incomingPos.reserve(newestFirst.size());
    {
        QSet<QString> seen;
        for (const Message &message : newestFirst) {
            if (seen.contains(message.id))
                continue;
            seen.insert(message.id);
            incoming.append(message);
        }
        std::reverse(incoming.begin(), incoming.end());
        for (int i = 0; i < incoming.size(); ++i)
            incomingPos.insert(incoming.at(i).id, i);
    }

    // Surviving rows must keep their relative order for a row-wise update.
    int lastPos = -1;
    int survivors = 0;
    for (const Message &row : std::as_const(m_rows)) {
        const int pos = incomingPos.value(row.id, -1);
        if (pos < 0)
            continue;
        // Example: old rows A, B, C at incoming positions 0, 2, 1. C's position 1 is not above B's
        // 2, so the order broke and a reset is applied.
        if (pos <= lastPos) {
            reset(std::move(incoming));
            return;
        }
        lastPos = pos;
        ++survivors;
    }
    if (survivors == 0) {
        // When both lists are empty nothing changes and no reset is sent.
        if (!m_rows.isEmpty() || !incoming.isEmpty())
            reset(std::move(incoming));
        return;
    }

    // Removals, bottom up, in contiguous ranges.
    for (int end = size() - 1; end >= 0;) {
        if (incomingPos.contains(m_rows.at(end).id)) {
            --end;
            continue;
        }
        int start = end;
        while (start > 0 && !incomingPos.contains(m_rows.at(start - 1).id))
            --start;
        beginRemoveRows({}, start, end);
        m_rows.remove(start, end - start + 1);
        m_indexDirty = true;
        endRemoveRows();
        end = start - 1;
    }

    // Insertions and updates, top down; m_rows now holds the survivors in incoming's order.
    for (int i = 0; i < incoming.size();) {
        if (i < size() && m_rows.at(i).id == incoming.at(i).id) {
            // A row is announced as changed only when the message differs from the one shown.
            if (!(m_rows.at(i) == incoming.at(i))) {
                m_rows[i] = incoming.at(i);
                emit dataChanged(index(i), index(i));
            }
            ++i;
            continue;
        }
        // Gathers the run of new messages up to the next surviving id. Example: rows [A, C] and
        // incoming [A, B, C]: at i = 1, C does not match B, and the run stops before C, so B is
        // inserted at row 1. Past the last survivor the run takes the rest of the incoming list.
        int end = i;
        const QString nextSurvivor = i < size() ? m_rows.at(i).id : QString();
        while (end + 1 < incoming.size() && (i >= size() || incoming.at(end + 1).id != nextSurvivor))
            ++end;
        beginInsertRows({}, i, end);
        m_rows = m_rows.mid(0, i) + incoming.mid(i, end - i + 1) + m_rows.mid(i);
        m_indexDirty = true;
        endInsertRows();
        i = end + 1;
    }
}

} // namespace moxil
