#pragma once

// The messages shown by the message list, oldest first (row 0 at the top, the newest at the bottom).
// setMessages() takes the state holder's list (newest first) and applies it as the smallest change by id:
// removed rows, inserted rows and changed rows are announced as such, so the view keeps its measurements
// and its anchor. A list whose surviving ids changed their order is applied as a reset.

#include "domain/entities/message.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QMetaType>

namespace moxil {

class MessageListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1, MessageRole };

    explicit MessageListModel(QObject *parent = nullptr);

    void setMessages(const QList<Message> &newestFirst);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const Message &at(int row) const { return m_rows.at(row); }
    int size() const { return static_cast<int>(m_rows.size()); }
    // -1 when the id is not shown.
    int rowOf(const QString &messageId) const;

private:
    void reset(QList<Message> rows);

    QList<Message> m_rows;
    mutable QHash<QString, int> m_rowById;
    mutable bool m_indexDirty = true;
};

} // namespace moxil

Q_DECLARE_METATYPE(moxil::Message)
