/*
 * Groups map points into clusters by a zoom-dependent grid cell and paints a cluster's circle
 * marker. _computeClusters buckets points by the floor of longitude and latitude over the cell
 * size. A hash from cell to group index keeps the groups in the order of their first point. A
 * group of several points sits at its mean position. paintClusterMarker then draws a glow, a
 * bordered disc and the count, sized and coloured through clusterDiameter, clusterLabel and
 * clusterColor.
 */
#include "presentation/pages/map/point_clusters.h"

#include "presentation/widgets/soft_disc.h"

#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>
#include <utility>

namespace moxil {

namespace {

// Cluster colours read like pin colours, but fall back to blue.
QColor clusterColor(const QString &text)
{
    // Accepts six or eight hex digits once every '#' is removed. Six digits get an opaque FF alpha
    // in front; eight are read as alpha, then red, green and blue.
    static const QRegularExpression hex(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f]{6}([0-9A-Fa-f]{2})?")));
    QString digits = text;
    digits.remove(QLatin1Char('#'));
    if (!hex.match(digits).hasMatch())
        return QColor(0x21, 0x96, 0xF3);
    if (digits.size() == 6)
        digits.prepend(QStringLiteral("FF"));
    return QColor::fromRgba(digits.toUInt(nullptr, 16));
}

} // namespace

_PointCluster _PointCluster::single(const Point &point)
{
    return { { point }, point.latitude, point.longitude };
}

double clusterCellSize(double zoom)
{
    // At zoom 0 one degree is 256/360 pixels, so a cell is 70.3125 degrees; at zoom 10 it is 50 /
    // 728.18, about 0.0687 degrees.
    return 50.0 / (std::pow(2.0, zoom) * 256.0 / 360.0);
}

QList<_PointCluster> _computeClusters(const QList<Point> &points, double zoom)
{
    QList<_PointCluster> clusters;
    // From the maximum zoom on, each point becomes its own single cluster, in input order.
    if (zoom >= kClusterMaxZoom) {
        clusters.reserve(points.size());
        for (const Point &point : points)
            clusters.append(_PointCluster::single(point));
        return clusters;
    }
    const double cell = clusterCellSize(zoom);
    QList<QList<Point>> groups;
    QHash<std::pair<qint64, qint64>, qsizetype> groupOf;
    for (const Point &point : points) {
        // E.g. with a 0.0687-degree cell, longitude 13.40 falls in column 195 and -0.05 in column
        // -1, since floor rounds down.
        const std::pair<qint64, qint64> key { qint64(std::floor(point.longitude / cell)),
            qint64(std::floor(point.latitude / cell)) };
        const auto found = groupOf.constFind(key);
        if (found == groupOf.cend()) {
            groupOf.insert(key, groups.size());
            groups.append({ point });
        } else {
            groups[*found].append(point);
        }
    }
    clusters.reserve(groups.size());
    for (const QList<Point> &group : std::as_const(groups)) {
        if (group.size() == 1) {
            clusters.append(_PointCluster::single(group.first()));
            continue;
        }
        double latitude = 0;
        double longitude = 0;
        for (const Point &point : group) {
            latitude += point.latitude;
            longitude += point.longitude;
        }
        clusters.append({ group, latitude / group.size(), longitude / group.size() });
    }
    return clusters;
}

double clusterDiameter(qsizetype count)
{
    if (count <= 9)
        return 40;
    if (count <= 99)
        return 50;
    return 60;
}

QString clusterLabel(qsizetype count)
{
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

void paintClusterMarker(QPainter &painter, const QRectF &box, const _PointCluster &cluster)
{
    if (cluster.points.isEmpty())
        return;
    const QColor base = clusterColor(cluster.points.first().color);
    const double diameter = clusterDiameter(cluster.count());
    const double radius = diameter / 2;
    const QPointF centre = box.center();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    QColor glow = base;
    glow.setAlphaF(0.45f);
    // A blur radius of 8 is a Gaussian of sigma 8 * 0.57735 + 0.5; the spread widens the disc by 2.
    paintSoftDisc(painter, centre, radius + 2, glow, 8 * 0.57735 + 0.5);

    QColor fill = base;
    // The fill keeps 90 % of whatever alpha the colour text carried.
    fill.setAlphaF(0.9f * base.alphaF());
    painter.setBrush(fill);
    painter.setPen(QPen(Qt::white, 2.5));
    painter.drawEllipse(centre, radius, radius);

    QFont font = painter.font();
    font.setBold(true);
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    // Converts a 14-pixel label (13 pixels for 99+) to points for the device's DPI. It uses 96
    // when there is no device or the device reports none. At 96 DPI, 14 px is 10.5 pt.
    font.setPointSizeF((cluster.count() > 99 ? 13.0 : 14.0) * 72.0 / (dpi > 0 ? dpi : 96));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(centre.x() - radius, centre.y() - radius, diameter, diameter), Qt::AlignCenter,
        clusterLabel(cluster.count()));
    painter.restore();
}

} // namespace moxil
