#pragma once

// The rows of the points list: one Point a row, in the order received; PointRole gives the Point itself.
// The delegate paints each row as a card: a category circle, the name, the description, the position and
// the rating with the number of check-ins, and a trailing arrow.

#include "domain/entities/point.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

namespace moxil {

class PointsListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Roles { PointRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    void setPoints(QList<Point> points);
    const QList<Point> &points() const { return m_points; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<Point> m_points;
};

class PointCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The texts of a row's second and third lines.
    static QString positionLine(const Point &point);
    static QString ratingLine(const Point &point);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace moxil
