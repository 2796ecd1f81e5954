#pragma once

// The universal search's hits as one flat list: up to four groups in a fixed order (chats, people, points,
// cached messages), each a header row followed by its hits; a group without hits has no rows at all.

#include "data/local/message_search_hit.h"
#include "domain/entities/search_result.h"

#include <QAbstractListModel>
#include <QList>

#include <variant>

namespace moxil {

struct SearchHeaderRow {
    enum class Group { Chats, Users, Points, Messages };
    Group group;
};
using SearchRow = std::variant<SearchHeaderRow, ChatHit, UserHit, PointHit, MessageSearchHit>;

// The rows of a result in shown order.
QList<SearchRow> searchRows(const SearchResultDto &result, const QList<MessageSearchHit> &messages);

class SearchResultsModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<SearchRow> rows);
    const SearchRow &rowAt(int row) const { return m_rows.at(row); }
    const QList<SearchRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<SearchRow> m_rows;
};

} // namespace moxil
