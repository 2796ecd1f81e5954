#pragma once

// The main map's points as markers: below zoom 14 points within one 50-pixel grid cell merge into a
// numbered cluster at their mean position; from 14 on every point is its own pin.

#include "domain/entities/point.h"

#include <QList>
#include <QSizeF>
#include <QString>

class QPainter;
class QRectF;

namespace moxil {

struct _PointCluster {
    QList<Point> points; // never empty
    double latitude = 0;
    double longitude = 0;

    qsizetype count() const { return points.size(); }
    bool isCluster() const { return points.size() > 1; }
    // The cluster of one point, at the point's own position.
    static _PointCluster single(const Point &point);
};

// Zooms at or above this show every point as a pin.
inline constexpr double kClusterMaxZoom = 14;

// The cell size in degrees at a (fractional) zoom: 50 screen pixels of longitude with 256-pixel tiles.
double clusterCellSize(double zoom);

// Groups the points by cell in the order of each group's first point.
QList<_PointCluster> _computeClusters(const QList<Point> &points, double zoom);

// A cluster's marker box (60 x 60) and its circle's diameter: 40 up to 9 points, 50 up to 99, 60 beyond.
inline constexpr double kClusterBox = 60;
double clusterDiameter(qsizetype count);
// The count, or "99+" above 99.
QString clusterLabel(qsizetype count);
// The single pin's box and where its point lies in it (horizontal middle, three quarters down).
inline constexpr QSizeF kPinBox { 40, 56 };

// Paints a cluster's circle centred in `box`: the first point's colour at 90 % (blue when unreadable), a
// white 2.5 border, a soft glow of that colour, the count in bold white.
void paintClusterMarker(QPainter &painter, const QRectF &box, const _PointCluster &cluster);

} // namespace moxil
