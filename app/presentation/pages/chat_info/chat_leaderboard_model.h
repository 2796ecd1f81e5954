#pragma once

// The leaderboard's rows: the backend's entries in its order, each a JSON object (anything else shows as an
// empty row). Painted by ChatLeaderboardDelegate.

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <nlohmann/json.hpp>

#include <vector>

namespace moxil {

class ChatLeaderboardModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { PositionRole = Qt::UserRole + 1, TitleRole, UsernameRole, ScoreRole, AvatarColorRole, AvatarEmojiRole };

    using QAbstractListModel::QAbstractListModel;

    void setEntries(std::vector<nlohmann::json> entries);
    const std::vector<nlohmann::json> &entries() const { return m_entries; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<nlohmann::json> m_entries;
};

// Position (medal or number), round avatar, title with the "@username" line, and the score pill.
class ChatLeaderboardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int rowHeight = 64;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace moxil
