/*
 * Flattens a search result and its cached message hits into one list of header and hit rows and
 * serves that list to Qt views. `searchRows` builds the list once per search, `setRows` swaps the
 * whole list in, `data` gives each row's title, and `flags` keeps headers from being selected.
 */
#include "presentation/pages/search/search_results_model.h"

#include "presentation/pages/search/search_rows.h"

namespace moxil {

QList<SearchRow> searchRows(const SearchResultDto &result, const QList<MessageSearchHit> &messages)
{
    QList<SearchRow> rows;
    // Takes any list type, so one lambda serves all four groups; an empty list adds nothing, so no
    // header ever stands alone. For example, 2 users and no chats give a Users header followed by
    // the two users.
    const auto group = [&rows](SearchHeaderRow::Group kind, const auto &items) {
        if (items.isEmpty())
            return;
        rows.append(SearchHeaderRow { kind });
        for (const auto &item : items)
            rows.append(item);
    };
    group(SearchHeaderRow::Group::Chats, result.chats);
    group(SearchHeaderRow::Group::Users, result.users);
    group(SearchHeaderRow::Group::Points, result.points);
    group(SearchHeaderRow::Group::Messages, messages);
    return rows;
}

void SearchResultsModel::setRows(QList<SearchRow> rows)
{
    // The whole list changes, so a reset rather than row inserts tells attached views to drop
    // every index.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int SearchResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SearchResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // The accessible text is the same title, so screen readers read what the row shows.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return searchRowTitle(m_rows[index.row()]);
    return {};
}

Qt::ItemFlags SearchResultsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Headers stay enabled so they paint normally, but they cannot be selected.
    if (std::holds_alternative<SearchHeaderRow>(m_rows[index.row()]))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace moxil
