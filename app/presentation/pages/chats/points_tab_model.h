#pragma once

// The points tab's entries: the header "My Points" and the user's own points, then the header "Favorite
// Points" and the favourites that are not the user's own (marked as favourites). A list without points has
// no header.

#include "domain/entities/point.h"

#include <QAbstractListModel>
#include <QList>

namespace moxil {

struct PointsTabEntry {
    enum class Kind { MyPointsHeader, FavoritesHeader, Point };
    Kind kind = Kind::Point;
    Point point;
    bool isFavorite = false;
};

QList<PointsTabEntry> pointsTabEntries(const QList<Point> &own, const QList<Point> &favoritesNotOwned);

class PointsTabModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setEntries(QList<PointsTabEntry> entries);
    const PointsTabEntry &entryAt(int row) const { return m_entries.at(row); }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // A heading is no entry: the keys and the focus pass over it.
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<PointsTabEntry> m_entries;
};

} // namespace moxil
