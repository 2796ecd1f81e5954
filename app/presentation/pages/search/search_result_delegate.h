#pragma once

// Paints the search's rows: group headers (small, spaced capitals in the muted colour), chat, person and
// place hits (icon, title, one-line subtitle) and message hits (the chat's flag avatar, the chat's name, two
// lines of the message and its day and month at the trailing edge).

#include <QStyledItemDelegate>

namespace moxil {

class SearchResultDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kHeaderHeight = 36;
    static constexpr int kHitHeight = 60;
    static constexpr int kMessageHeight = 72;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace moxil
