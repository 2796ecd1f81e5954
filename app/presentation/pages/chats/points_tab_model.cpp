/*
 * Builds the flat row list of the points tab and serves it to a list view. pointsTabEntries turns
 * the own points and the favourites into heading and point entries, setEntries swaps them in with
 * a model reset, and data and flags answer per row: a heading yields its localized title and no
 * flags, a point yields its name.
 */
#include "presentation/pages/chats/points_tab_model.h"

#include "generated/l10n/app_localizations.h"

namespace moxil {

QList<PointsTabEntry> pointsTabEntries(const QList<Point> &own, const QList<Point> &favoritesNotOwned)
{
    // Example: own [A, B] and favourites [C] give MyPointsHeader, A, B, FavoritesHeader, C; both
    // lists empty give no rows at all.
    QList<PointsTabEntry> entries;
    if (!own.isEmpty()) {
        entries.append({ PointsTabEntry::Kind::MyPointsHeader, {}, false });
        for (const Point &point : own)
            entries.append({ PointsTabEntry::Kind::Point, point, false });
    }
    if (!favoritesNotOwned.isEmpty()) {
        entries.append({ PointsTabEntry::Kind::FavoritesHeader, {}, false });
        // Only rows from the second list set isFavorite.
        for (const Point &point : favoritesNotOwned)
            entries.append({ PointsTabEntry::Kind::Point, point, true });
    }
    return entries;
}

void PointsTabModel::setEntries(QList<PointsTabEntry> entries)
{
    // The reset tells attached views to drop every row index, since the whole list is replaced at
    // once.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int PointsTabModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant PointsTabModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size()
        || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    const PointsTabEntry &entry = m_entries[index.row()];
    // Without a current localization the default one supplies the heading texts.
    const AppLocalizations l10n = AppLocalizations::maybeOf().value_or(AppLocalizations());
    switch (entry.kind) {
    case PointsTabEntry::Kind::MyPointsHeader:
        return l10n.myPoints();
    case PointsTabEntry::Kind::FavoritesHeader:
        return l10n.myFavoritePoints();
    case PointsTabEntry::Kind::Point:
        return entry.point.name;
    }
    return {};
}

Qt::ItemFlags PointsTabModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_entries.size()
        || m_entries[index.row()].kind != PointsTabEntry::Kind::Point)
        return Qt::NoItemFlags;
    return QAbstractListModel::flags(index);
}

} // namespace moxil
