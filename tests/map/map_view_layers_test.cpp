/*
 * Tests markers and polygons drawn on the map in keyed layers: which marker a screen point hits,
 * what a click reports, how layers are replaced and removed, and that bad geometry is skipped. The
 * marker and layer helpers build plain values, painting each marker as a blue box, and setLayer
 * hands them to the view. A parameterized suite of HitCase values sets layers in a given order and
 * calls hitTest at an offset from the screen position of one shared point. Click tests wait out
 * the double-click interval, because a tap is reported only once no second click can follow.
 */
#include "map/map_test_fixture.h"
#include "support/wait.h"

#include <QPainter>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStyleHints>

using namespace moxil::map;
using moxil::test::MapTest;

namespace {

using MapLayers = MapTest;

// By default a marker is a 40 x 40 box centred on its position; the anchor is the fraction of the
// box, across and down, that is placed on the point.
MapMarker marker(const QString &key, LatLng at, QSizeF size = { 40, 40 }, QPointF anchor = { 0.5, 0.5 })
{
    MapMarker m;
    m.key = key;
    m.position = at;
    m.size = size;
    m.anchor = anchor;
    m.paint = [](QPainter &painter, const QRectF &box) { painter.fillRect(box, Qt::blue); };
    return m;
}

MapLayer layer(const QString &key, int z, QList<MapMarker> markers)
{
    MapLayer l;
    l.key = key;
    l.z = z;
    l.markers = std::move(markers);
    return l;
}

const LatLng here { 59.43, 24.75 };

struct HitCase {
    const char *name;
    QList<MapLayer> layers; // set in this order
    QPointF offset; // from the screen position of `here`
    QString layerKey; // empty: no hit
    QString markerKey;
};

// Combines the map fixture with GetParam, so each HitCase gets its own fresh view.
class MapHitTest : public MapTest, public ::testing::WithParamInterface<HitCase> { };

TEST_P(MapHitTest, TopMarkerWins)
{
    const HitCase &c = GetParam();
    auto view = makeView({ 400, 300 }, here, 14);
    for (const MapLayer &l : c.layers)
        view->setLayer(l);
    // hitTest returns nothing when no tappable marker covers the point; an empty markerKey in the
    // case expects exactly that.
    const auto hit = view->hitTest(view->toScreen(here) + c.offset);
    if (c.markerKey.isEmpty()) {
        EXPECT_FALSE(hit.has_value());
        return;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->layerKey, c.layerKey);
    EXPECT_EQ(hit->markerKey, c.markerKey);
}

// Takes the marker by value and returns it with tappable off, so it can wrap a marker built
// inline.
MapMarker untappable(MapMarker m)
{
    m.tappable = false;
    return m;
}

// In onlyBigOne the offset (30, 30) lies outside the 10 x 10 box, which reaches 5 pixels from the
// point, but inside the 100 x 100 box, which reaches 50. A pin anchored at (0.5, 1.0) spans the 56
// pixels above its point, so 30 up hits it and 10 down misses. The lambda turns each case's name
// into its test name.
INSTANTIATE_TEST_SUITE_P(Cases, MapHitTest,
    ::testing::Values(
        // The higher z wins whatever order the layers were set in.
        HitCase { "higherZ", { layer("top", 5, { marker("a", here) }), layer("bottom", 1, { marker("b", here) }) }, {},
            "top", "a" },
        HitCase { "higherZSetLast",
            { layer("bottom", 1, { marker("b", here) }), layer("top", 5, { marker("a", here) }) }, {}, "top", "a" },
        // Within a layer the later marker is painted above.
        HitCase { "laterInLayer", { layer("one", 0, { marker("first", here), marker("second", here) }) }, {}, "one",
            "second" },
        // Only the lower marker reaches this far.
        HitCase { "onlyBigOne",
            { layer("bottom", 1, { marker("big", here, { 100, 100 }) }),
                layer("top", 5, { marker("small", here, { 10, 10 }) }) },
            { 30, 30 }, "bottom", "big" },
        // A pin's anchor is its tip: the box lies above the position.
        HitCase { "pinAbove", { layer("pins", 0, { marker("pin", here, { 40, 56 }, { 0.5, 1.0 }) }) }, { 0, -30 },
            "pins", "pin" },
        HitCase {
            "pinNotBelow", { layer("pins", 0, { marker("pin", here, { 40, 56 }, { 0.5, 1.0 }) }) }, { 0, 10 }, "", "" },
        HitCase { "untappableSkipped",
            { layer("bottom", 1, { marker("b", here) }), layer("top", 5, { untappable(marker("a", here)) }) }, {},
            "bottom", "b" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MapLayers, TapReportsPositionAndTopMarker)
{
    auto view = makeView({ 400, 300 }, here, 14);
    view->setLayer(layer("bottom", 1, { marker("b", here) }));
    // The top marker is 0.0001 degrees north-east of here, so the click aims at the centre of its
    // own rect, read from markerRect, rather than at here.
    view->setLayer(layer("top", 2, { marker("a", { 59.4301, 24.7501 }, { 20, 20 }) }));
    QSignalSpy taps(view.get(), &MapView::tapped);
    const QPoint onTop = view->markerRect("top", "a")->center().toPoint();
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, onTop);
    const QPoint empty(10, 10);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, empty);
    // A click is reported once no double-click can follow it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return taps.size() == 2; }, 5000));
    const auto first = taps.at(0).at(0).value<MapTap>();
    EXPECT_EQ(first.layerKey, "top");
    EXPECT_EQ(first.markerKey, "a");
    // The tap position, converted back to the screen, must land on the clicked pixel.
    EXPECT_NEAR(view->toScreen(first.position).x(), onTop.x(), 1e-6);
    const auto second = taps.at(1).at(0).value<MapTap>();
    EXPECT_FALSE(second.hitMarker());
    EXPECT_NEAR(view->toScreen(second.position).y(), empty.y(), 1e-6);
}

TEST_F(MapLayers, OnlyAClickWithoutASecondOneIsATap)
{
    auto view = makeView({ 400, 300 }, here, 14);
    view->setLayer(layer("pins", 1, { marker("m", here, { 40, 40 }) }));
    const QPoint onMarker = view->markerRect("pins", "m")->center().toPoint();
    const double zoom = view->zoom();
    QSignalSpy taps(view.get(), &MapView::tapped);
    // Waiting through the platform's double-click interval gives any tap that is held back for a
    // second click the time to appear.
    const int doubleClickTime = QGuiApplication::styleHints()->mouseDoubleClickInterval();

    // A double-click zooms in and selects nothing: press, release, then the second press as a double-click.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, onMarker);
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, onMarker);
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, onMarker);
    EXPECT_DOUBLE_EQ(view->zoom(), zoom + 1);
    ASSERT_TRUE(moxil::test::passTimers(doubleClickTime));
    EXPECT_TRUE(taps.isEmpty()) << "the first click of a double-click is no tap";

    // A single click is reported, once, after the double-click time: the marker it was on at the click.
    const QPoint now = view->markerRect("pins", "m")->center().toPoint();
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, now);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !taps.isEmpty(); }, 5000));
    // Waiting one more interval after the first tap shows that the click is not reported a second
    // time.
    ASSERT_TRUE(moxil::test::passTimers(doubleClickTime));
    ASSERT_EQ(taps.size(), 1);
    EXPECT_EQ(taps.first().at(0).value<MapTap>().markerKey, "m");
}

TEST_F(MapLayers, LayersAreReplacedAndRemovedByKey)
{
    auto view = makeView({ 400, 300 }, here, 14);
    view->setLayer(layer("a", 3, { marker("m1", here) }));
    view->setLayer(layer("b", 1, {}));
    // Setting key a again replaces the old layer, its markers and z included, rather than adding a
    // third layer: m1 is gone, and a at z 0 now sorts below b at z 1.
    view->setLayer(layer("a", 0, { marker("m2", here) }));
    ASSERT_EQ(view->layers().size(), 2);
    EXPECT_EQ(view->layers()[0].key, "a"); // now lowest
    EXPECT_FALSE(view->markerRect("a", "m1").has_value());
    EXPECT_TRUE(view->markerRect("a", "m2").has_value());
    view->removeLayer("a");
    ASSERT_EQ(view->layers().size(), 1);
    EXPECT_EQ(view->layers()[0].key, "b");
}

// Polygons and markers that cannot be drawn are skipped, never a crash.
TEST_F(MapLayers, BadGeometryIsSkipped)
{
    auto view = makeView({ 200, 200 }, here, 14);
    MapLayer bad;
    bad.key = "bad";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The polygons have no points, two points, a NaN vertex, and latitudes and longitudes beyond
    // the world's range, in that order.
    bad.polygons.append(MapPolygon { {}, Qt::red, Qt::black, 2, false });
    bad.polygons.append(MapPolygon { { here, { 59.44, 24.75 } }, Qt::red, Qt::black, 2, false });
    bad.polygons.append(MapPolygon { { here, { nan, 24.75 }, { 59.44, 24.76 } }, Qt::red, Qt::black, 2, true });
    bad.polygons.append(MapPolygon { { { -95, -200 }, { 95, -200 }, { 95, 200 } }, QColor(0, 255, 0), {}, 0, false });
    MapMarker lost = marker("lost", { nan, 0 });
    MapMarker noPaint = marker("blank", here);
    // A marker with no paint function still has a box and can still be hit, as the hitTest below
    // expects.
    noPaint.paint = nullptr;
    bad.markers = { lost, noPaint };
    view->setLayer(bad);
    // Rendering at scale 1 must still produce an image despite all of this geometry.
    const QImage image = view->renderImage(1);
    ASSERT_FALSE(image.isNull());
    // A marker at a NaN position gets no screen rect.
    EXPECT_FALSE(view->markerRect("bad", "lost").has_value());
    EXPECT_EQ(view->hitTest(view->toScreen(here))->markerKey, "blank");
    // The out-of-range triangle is clamped to the world and still drawn.
    EXPECT_EQ(image.pixelColor(100, 100), QColor(0, 255, 0));
}

} // namespace
