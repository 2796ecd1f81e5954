#pragma once

// Paints one row of the chats list: the chat's flag avatar, its shown name in bold, the draft (after the red
// draft prefix) or the last message on one line, and at the trailing edge the time of the last activity with
// the unread badge below it. On a wide window the row of the chat open in the right-hand panel is filled
// with the primary container colour; every row has a thin bottom border. Mirrored in right-to-left
// languages.

#include <QStyledItemDelegate>

namespace moxil {

class ChatItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 72;
    static constexpr int kAvatarSize = 36;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The key the panel has selected, or empty; set by the page (only on a wide window).
    void setSelectedKey(const QString &key) { m_selectedKey = key; }
    const QString &selectedKey() const { return m_selectedKey; }

private:
    QString m_selectedKey;
};

} // namespace moxil
