/*
 * Tests the map's pure logic without widgets: the search filter over points, grouping of points
 * into clusters by zoom, which chat owns a tapped place, the polygons drawn for chats' squares,
 * and the key a chat is opened by. point() and ids() build inputs and flatten results to id lists,
 * so each table compares ids in their output order.
 */
#include "presentation/pages/map/map_navigation.h"
#include "presentation/pages/map/map_territory.h"
#include "presentation/pages/map/point_clusters.h"
#include "presentation/pages/map/point_filter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace moxil {
namespace {

// Coordinates default to 0 for tests that only filter by name and tags.
Point point(std::int64_t id, const QString &name, QStringList tags, double latitude = 0, double longitude = 0)
{
    Point p;
    p.id = id;
    p.name = name;
    p.tags = std::move(tags);
    p.latitude = latitude;
    p.longitude = longitude;
    return p;
}

QList<std::int64_t> ids(const QList<Point> &points)
{
    QList<std::int64_t> out;
    for (const Point &p : points)
        out << p.id;
    return out;
}

// Blank queries show every point. Words starting with # match tags and other words match names,
// both ignoring case. A point must match every word, in any order, and a partial tag like #caf
// still finds #Cafe.
TEST(MapSearchFilterTest, Table)
{
    const QList<Point> points = {
        point(1, QStringLiteral("Pizza Roma"), { QStringLiteral("#Food"), QStringLiteral("#Italian") }),
        point(2, QStringLiteral("Burger Bar"), { QStringLiteral("#food") }),
        point(3, QStringLiteral("Pizza Stand"), { QStringLiteral("#Street") }),
        point(4, QStringLiteral("Corner Cafe"), { QStringLiteral("#Cafe") }),
        point(5, QStringLiteral("Pizza a Bar"), { QStringLiteral("#a") }),
        point(6, QStringLiteral("Bee"), { QStringLiteral("#b") }),
    };
    struct Case {
        const char *query;
        QList<std::int64_t> shown;
    };
    const Case cases[] = {
        { "", { 1, 2, 3, 4, 5, 6 } },
        { "   ", { 1, 2, 3, 4, 5, 6 } },
        { "#Food pizza", { 1 } },
        { "pizza #food", { 1 } },
        { "#caf", { 4 } },
        { "#a #b", { 5 } }, // the tag #a alone; #b is dropped
        { "PIZZA", { 1, 3, 5 } },
        { "#nothing", {} },
        { "bar", { 2, 5 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(ids(_filterPoints(points, QString::fromUtf8(c.query))), c.shown);
    }
}

TEST(MapClustersTest, SameCellMergesAtItsMean)
{
    // A cell is 50 pixels: at zoom 13 the world is 256 * 2^13 pixels wide, so 50 * 360 / 2097152 degrees.
    const double zoom = 13;
    // 256 * 2^13 is 2097152 pixels.
    EXPECT_DOUBLE_EQ(clusterCellSize(zoom), 0.00858306884765625);
    // Two points in Tallinn inside one cell (columns 2884, rows 6924 of that size): one cluster at their mean.
    const QList<Point> points = { point(1, QStringLiteral("a"), {}, 59.4310, 24.7560),
        point(2, QStringLiteral("b"), {}, 59.4320, 24.7580) };
    // Points fall in the same cell when their coordinates divided by the cell size have equal
    // whole parts: 24.7560 and 24.7580 both give column 2884.
    const QList<_PointCluster> clusters = _computeClusters(points, zoom);
    ASSERT_EQ(clusters.size(), 1);
    EXPECT_TRUE(clusters.first().isCluster());
    EXPECT_EQ(clusterLabel(clusters.first().count()), QStringLiteral("2"));
    // The cluster sits at the mean of its points, (59.4310 + 59.4320) / 2 = 59.4315.
    EXPECT_NEAR(clusters.first().latitude, 59.4315, 1e-9);
    EXPECT_NEAR(clusters.first().longitude, 24.7570, 1e-9);

    // Three pixels apart, but on either side of the border at 24.753570556640625 (2884 cells): two pins.
    const QList<Point> across = { point(3, QStringLiteral("c"), {}, 59.4310, 24.7533),
        point(4, QStringLiteral("d"), {}, 59.4310, 24.7538) };
    // 24.7533 divided by the cell size is just under 2884 and 24.7538 just over it, so the two
    // fall in different columns.
    const QList<_PointCluster> split = _computeClusters(across, zoom);
    ASSERT_EQ(split.size(), 2);
    EXPECT_FALSE(split.at(0).isCluster());
    EXPECT_EQ(split.at(0).points.first().id, 3);
    EXPECT_EQ(split.at(1).points.first().id, 4);

    // From zoom 14 on, every point is its own pin, even at one place.
    for (double high : { 14.0, 16.5, 19.0 }) {
        const QList<_PointCluster> pins = _computeClusters(points, high);
        ASSERT_EQ(pins.size(), 2);
        EXPECT_FALSE(pins.at(0).isCluster());
        // The pins keep their own positions and the input order.
        EXPECT_DOUBLE_EQ(pins.at(1).latitude, points.at(1).latitude);
    }
}

TEST(MapClustersTest, SizesAndLabels)
{
    struct Case {
        qsizetype count;
        double diameter;
        const char *label;
    };
    // Diameter is 40 below 10 points, 50 from 10 to 99 and 60 from 100; labels above 99 read
    // "99+".
    for (const Case &c : { Case { 2, 40, "2" }, Case { 9, 40, "9" }, Case { 10, 50, "10" }, Case { 99, 50, "99" },
             Case { 100, 60, "99+" }, Case { 150, 60, "99+" } }) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(clusterDiameter(c.count), c.diameter);
        EXPECT_EQ(clusterLabel(c.count), QString::fromLatin1(c.label));
    }
    QList<Point> many;
    for (int i = 0; i < 150; ++i)
        many << point(i, QStringLiteral("p"), {}, 40.7 + i * 1e-6, -74.0);
    // At zoom 10, 150 points spread over 0.00015 degrees of latitude fall in one cell and form a
    // single cluster of the largest size.
    const QList<_PointCluster> clusters = _computeClusters(many, 10);
    ASSERT_EQ(clusters.size(), 1);
    EXPECT_EQ(clusters.first().count(), 150);
    EXPECT_EQ(clusterDiameter(clusters.first().count()), 60);
}

Chat chatWithSquares(std::int64_t id, QList<GeoPoint> centres)
{
    Chat chat;
    chat.id = id;
    chat.name = QStringLiteral("chat %1").arg(id);
    for (const GeoPoint &centre : centres) {
        ChatSquare square;
        square.latitude = centre.latitude;
        square.longitude = centre.longitude;
        chat.squares << square;
    }
    return chat;
}

TEST(MapTerritoryTest, TapFindsTheFirstOwnerInStateOrder)
{
    // Chats 2 and 3 both own the square centred at 40.715, -74.005, so a tap there tests which
    // owner wins.
    const QList<Chat> chats = { chatWithSquares(1, { { 40.705, -74.005 } }),
        chatWithSquares(2, { { 40.715, -74.005 } }), chatWithSquares(3, { { 40.715, -74.005 }, { 40.725, -73.995 } }) };
    struct Case {
        const char *name;
        GeoPoint tap;
        std::optional<qsizetype> owner;
    };
    const Case cases[] = {
        { "inside the first chat's square", { 40.7012, -74.0088 }, 0 },
        { "a square two chats own", { 40.7149, -74.0011 }, 1 },
        { "the third chat's own square", { 40.7201, -73.9951 }, 2 },
        { "on a cell's upper edge stays below it", { 40.71, -74.00 }, 0 },
        { "unowned", { 40.7401, -74.0201 }, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The result is the owning chat's index in the list, or empty when no square holds the
        // tap.
        EXPECT_EQ(_findChatAtTap(chats, c.tap), c.owner);
    }
}

TEST(MapTerritoryTest, PolygonsSkipSquaresWithoutVertices)
{
    Chat chat = chatWithSquares(1, { { 40.705, -74.005 }, { 40.715, -74.005 }, { 40.725, -74.005 } });
    chat.color = QStringLiteral("not a colour");
    // Only the first square has a ring; the second has an empty one and the third none, so only
    // one polygon is built.
    chat.squares[0].vertices = Ring { { 40.70, -74.01 }, { 40.70, -74.00 }, { 40.71, -74.00 }, { 40.71, -74.01 } };
    chat.squares[1].vertices = Ring {};
    const QList<map::MapPolygon> polygons = chatSquarePolygons({ chat });
    ASSERT_EQ(polygons.size(), 1);
    EXPECT_EQ(polygons.first().ring.size(), 4);
    // A colour that does not parse gives the fallback colour for the border.
    EXPECT_EQ(polygons.first().border, kChatFallbackColor);
    EXPECT_NEAR(polygons.first().fill.alphaF(), 0.3, 0.01);
    EXPECT_EQ(polygons.first().borderWidth, 2);
}

TEST(MapNavigationTest, ChatKeyRule)
{
    struct Case {
        const char *name;
        std::optional<QString> username;
        std::optional<QString> address;
        QString key;
    };
    // A username wins when it is set and not empty, and an address is used only when there is no
    // username at all; an empty username or empty address falls back to the id, 42 here.
    const Case cases[] = {
        { "username", QStringLiteral("team"), QStringLiteral("addr"), QStringLiteral("team") },
        { "address", std::nullopt, QStringLiteral("addr"), QStringLiteral("addr") },
        { "neither", std::nullopt, std::nullopt, QStringLiteral("42") },
        { "empty username", QString(), QStringLiteral("addr"), QStringLiteral("42") },
        { "empty address", std::nullopt, QString(), QStringLiteral("42") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Chat chat;
        chat.id = 42;
        chat.username = c.username;
        chat.address = c.address;
        EXPECT_EQ(chatOpenKey(chat), c.key);
    }
}

} // namespace
} // namespace moxil
